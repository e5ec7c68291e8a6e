// Included before a page: its error is reported under its own name.
var fine = 1;
undefinedHelper();
