# The agent simulator's settings under one page's profile, made before the
# page and removed after it. Script mode:
#   cmake -DZOR_WINE_RUN=wine-run -DZOR_PROFILE=name -DZOR_GENERATION=n -DZOR_JOURNAL=path -P SimulatorProfile.cmake
#   cmake -DZOR_WINE_RUN=wine-run -DZOR_PROFILE=name -P SimulatorProfile.cmake    (removes the profile)
cmake_minimum_required(VERSION 3.20)
set(key "HKCU\\Software\\ZorSimulators\\Agent\\${ZOR_PROFILE}")

function(zor_reg)
  execute_process(COMMAND ${ZOR_WINE_RUN} reg ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "reg ${ARGN}: exit status ${status}")
  endif()
endfunction()

if(DEFINED ZOR_GENERATION)
  zor_reg(add ${key} /v Generation /t REG_DWORD /d ${ZOR_GENERATION} /f)
  zor_reg(add ${key} /v Journal /t REG_SZ /d ${ZOR_JOURNAL} /f)
else()
  execute_process(COMMAND ${ZOR_WINE_RUN} reg delete ${key} /f)
endif()
