#pragma once
// The thread that reads the browser's frames from standard input with
// blocking reads and hands them to the control's thread.
#include <windows.h>

#include <memory>

#include "InputQueue.h"

// Starts the thread. It owns its share of the queue and nothing else of the
// program, so it may be left blocked in a read when the program ends.
void StartInputReader(HANDLE input, std::shared_ptr<InputQueue> queue);
