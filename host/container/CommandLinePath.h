#pragma once
// Paths on the command line may be Unix paths (the build and the test runner
// give them so); under Wine they are turned into the matching DOS path.
#include <string>

std::wstring CommandLinePath(const std::wstring& given);
