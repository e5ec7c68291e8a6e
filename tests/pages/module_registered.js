// Run with --registered after the component's self-registration: the control
// comes from its registered class, as a browser makes it.
checkEqual(plugin.getVersion(), "5.0.5", "getVersion() of the registered control");
host.log("registered ok");
