// A relying page's PIN pad through window.zor, against the simulated display:
// the display's events reach the page's function, each press and release
// goes to the display with its point, as a page's mouse functions hand them
// on in IE mode, and the input is submitted at the end.
const DisplayFlow = (() => {
    const imageId = 77;
    const events = [];

    function show(line) {
        document.getElementById("out").textContent += line + "\n";
    }

    async function open() {
        const eventsSet = await zor.setDisplayEventsCallback((event) => {
            events.push(event);
            show(`display event: ${JSON.stringify(event)}`);
        });
        const init = await zor.mekInit(1, "F04F525645584F415448000000000001");
        const session = await zor.mekEstablishSession();
        const pad = await zor.mekCreateStdImage(1, imageId, "{10,10}", "{200,180}", 0x203040, "{40,30}", 0x1080F0,
                                                0, 0xFFEE00, 0, "{2,2}", "/wAAAP8AAAD/////", 0, "");
        show(`pad: ${JSON.stringify(pad)}`);
        return { eventsSet, init, session, pad };
    }

    // A press and its release at one client point of the control's window.
    async function press(x, y) {
        const point = `{${x},${y}}`;
        const answers = { down: await zor.mekMouseDown(point), up: await zor.mekMouseUp(point) };
        show(`press ${point}: ${JSON.stringify(answers)}`);
        return answers;
    }

    // The display events so far, once `count` have come.
    async function eventsWhen(count, timeoutMs) {
        const deadline = Date.now() + timeoutMs;
        while (events.length < count && Date.now() < deadline) {
            await new Promise((resolve) => setTimeout(resolve, 20));
        }
        return [...events];
    }

    async function submit() {
        const submitted = await zor.mekProcessSubmitAndGetResponse();
        return { submitted, closed: await zor.mekCloseSession(), deinit: await zor.mekDeInit() };
    }

    return { open, press, eventsWhen, submit };
})();
