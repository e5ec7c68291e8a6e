#pragma once
// Why the control's dispatch refused a call, in words for the page's author.
#include <windows.h>
#include <oaidl.h>

#include <string>

#include "ErrorCodes.h"
#include "MethodTable.h"

// The dispatch's index of the first argument (in the page's order) that does
// not convert to its parameter's declared type, or `params.cArgs` when all
// do: for a platform that refuses a call without saying which argument.
UINT FindRefusedArgument(const DISPPARAMS& params, const MethodInfo& info);

// `argumentError` is the dispatch's index of the faulty argument (the last
// argument is 0), `count` the number of arguments the page passed.
std::string DescribeDispatchFailure(const std::string& method, const MethodInfo& info, HRESULT hr, UINT argumentError,
                                    UINT count, const EXCEPINFO& exception);

// The arguments' fault when the dispatch refused them; the control's own
// failure (an exception it raised, a status of its own) is the host's.
ErrorCode CodeOfDispatchFailure(HRESULT hr);
