// A control that is never released: the host says so at the end.
plugin.leak();
