#pragma once
// Why the control's dispatch refused a call, in words for the page's author.
#include <windows.h>
#include <oaidl.h>

#include <string>

#include "MethodTable.h"

// `argumentError` is the dispatch's index of the faulty argument (the last
// argument is 0), `count` the number of arguments the page passed.
std::string DescribeDispatchFailure(const std::string& method, const MethodInfo& info, HRESULT hr, UINT argumentError,
                                    UINT count, const EXCEPINFO& exception);
