# Windows tree: the interface compiler, the system libraries and the library
# that holds the control's Windows code.
find_program(ZOR_WIDL_EXE NAMES ${ZOR_WIDL} i686-w64-mingw32-widl widl REQUIRED)
set(ZOR_WINE_IDL_DIR /usr/include/wine/wine/windows CACHE PATH "Platform IDL files")
set(ZOR_STDOLE_DIR /usr/lib/i386-linux-gnu/wine/i386-windows CACHE PATH "Folder holding stdole2.tlb")

# zor_widl(IDL OUT_DIR): type library, header and GUID definitions of IDL.
function(zor_widl idl out_dir)
  get_filename_component(base ${idl} NAME_WE)
  set(tlb ${out_dir}/${base}.tlb)
  set(hdr ${out_dir}/${base}_h.h)
  set(iid ${out_dir}/${base}_i.c)
  set(widl ${ZOR_WIDL_EXE} --win32 -I ${ZOR_WINE_IDL_DIR} -L ${ZOR_STDOLE_DIR})
  add_custom_command(
    OUTPUT ${tlb} ${hdr} ${iid}
    COMMAND ${widl} -t -o ${tlb} ${idl}
    COMMAND ${widl} -h -o ${hdr} ${idl}
    COMMAND ${widl} -u -o ${iid} ${idl}
    DEPENDS ${idl}
    COMMENT "widl ${base}.idl"
    VERBATIM)
endfunction()

set(ZOR_SYSTEM_LIBS ole32 oleaut32 uuid urlmon user32 gdi32 advapi32 wbemuuid shlwapi)

add_library(zor_core STATIC)
target_link_libraries(zor_core PUBLIC zor_portable ${ZOR_SYSTEM_LIBS})
