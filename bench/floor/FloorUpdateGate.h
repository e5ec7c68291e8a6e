#pragma once
// The update gate as every guarded agent call must answer it, done the plain
// way: the updater's last-update file of the page's platform opened and read
// on each call.

// Whether the last update is two days old or more, or cannot be read.
bool FloorUpdateOverdue() noexcept;
