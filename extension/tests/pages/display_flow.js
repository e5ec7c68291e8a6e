// A relying page's PIN pad through window.zor, against the simulated display:
// the display's events reach the page's function, each press and release
// goes to the display with its point, as a page's mouse functions hand them
// on in IE mode, and the input is submitted at the end. The presses come
// from the page itself (press) or from the user on the pad (openForUser).
const DisplayFlow = (() => {
    const imageId = 77;
    const events = [];
    const pointer = [];
    const handed = [];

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

    // The page's pointer functions: each point the control reports goes on
    // to the display.
    function handOn(kind, method) {
        return (event) => {
            const point = `{${event.XCode},${event.YCode}}`;
            pointer.push({ kind, point });
            show(`${kind} ${point}`);
            zor[method](point).then((answer) => handed.push({ kind, answer }));
        };
    }

    async function openForUser() {
        const downSet = await zor.setMouseDownCallback(handOn("down", "mekMouseDown"));
        const upSet = await zor.setMouseUpCallback(handOn("up", "mekMouseUp"));
        return { downSet, upSet, ...(await open()) };
    }

    // The points the pointer functions got and the display's answers, once
    // `count` points have been handed on.
    async function handedWhen(count, timeoutMs) {
        const deadline = Date.now() + timeoutMs;
        while (handed.length < count && Date.now() < deadline) {
            await new Promise((resolve) => setTimeout(resolve, 20));
        }
        return { pointer: [...pointer], handed: [...handed] };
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

    return { open, openForUser, press, handedWhen, eventsWhen, submit };
})();
