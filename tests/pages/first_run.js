// What a page meets on a page author's machine before and after the
// updater's stand-in recorded a run and the opt-in (first_run_test.py).
var init = plugin.tavInit();
var prompt = plugin.isUpdaterPromptRequired();
host.log("tavInit " + init.pluginRetCode + " " + init.fnRetCode + "; promptRequired " + prompt.promptRequired);
if (init.pluginRetCode == 0) plugin.tavDeInit();
