// A relying page's PIN pad through window.zor, against the simulated display:
// each press and release its mouse functions get goes to the display with its
// point, as a page does in IE mode, and the input is submitted at the end.
const DisplayFlow = (() => {
    const imageId = 77;
    const points = [];
    let handed = Promise.resolve();

    function show(line) {
        document.getElementById("out").textContent += line + "\n";
    }

    // Every press and release in the order they came, each handed on before the next.
    function pointer(kind, method) {
        return (event) => {
            const point = `{${event.XCode},${event.YCode}}`;
            handed = handed.then(async () => {
                const answer = await zor[method](point);
                points.push({ kind, x: event.XCode, y: event.YCode, answer });
                show(`${kind} ${point}: ${JSON.stringify(answer)}`);
            });
        };
    }

    async function open() {
        const init = await zor.mekInit(1, "F04F525645584F415448000000000001");
        const session = await zor.mekEstablishSession();
        const down = await zor.setMouseDownCallback(pointer("down", "mekMouseDown"));
        const up = await zor.setMouseUpCallback(pointer("up", "mekMouseUp"));
        const pad = await zor.mekCreateStdImage(1, imageId, "{10,10}", "{200,180}", 0x203040, "{40,30}", 0x1080F0,
                                                0, 0xFFEE00, 0, "{2,2}", "/wAAAP8AAAD/////", 0, "");
        show(`pad: ${JSON.stringify(pad)}`);
        return { init, session, down, up, pad };
    }

    // The points handed on so far, once `count` have been.
    async function pointsWhen(count, timeoutMs) {
        const deadline = Date.now() + timeoutMs;
        while (points.length < count && Date.now() < deadline) {
            await new Promise((resolve) => setTimeout(resolve, 20));
        }
        await handed;
        return points.splice(0);
    }

    async function submit() {
        const submitted = await zor.mekProcessSubmitAndGetResponse();
        const count = await zor.mekGetButtonUpCount();
        return { submitted, count, closed: await zor.mekCloseSession(), deinit: await zor.mekDeInit() };
    }

    return { open, pointsWhen, submit };
})();
