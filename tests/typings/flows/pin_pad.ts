// The PIN pad and its pointer callbacks (docs/flows.md), opened from a
// click, as the browser asks (extension/README.md, "The secure window").
import { ok, Server, show, showCode } from "./page";

function point(p: Zor.PointerPoint): string {
    return `{${p.XCode},${p.YCode}}`;
}

export async function showPinPad(zor: Zor, imageId: number): Promise<boolean> {
    const init = await zor.mekInit(1, "");
    if (init.pluginRetCode === 10) {
        show("no display library");
        return false;
    }
    if (!ok(init)) return false;
    let session: Zor.Answer<0 | 10 | 13 | 16> | null;
    try {
        session = await zor.mekEstablishSession();
    } catch (e) {
        const code = (e as ZorError).code;
        show(code === "refused-activation" ? "press the button first" : `no session: ${code}`);
        await zor.mekDeInit();
        return false;
    }
    if (session === null || (session.pluginRetCode !== 0 && session.pluginRetCode !== 16)) {
        showCode("mekEstablishSession", session);
        await closePinPad(zor);
        return false;
    }
    await zor.setMouseDownCallback((p) => { void zor.mekMouseDown(point(p)); });
    await zor.setMouseUpCallback((p) => { void zor.mekMouseUp(point(p)); });
    const pad = await zor.mekCreateStdImage(1, imageId, "{10,10}", "{200,180}", 0x203040, "{40,30}", 0x1080F0, 0,
                                            0xFFEE00, 0, "{0,0}", "", 0, "");
    if (!ok(pad)) {
        await closePinPad(zor);
        return false;
    }
    show(`PIN pad ${pad.ImageId} shown`);
    return true;
}

export async function submitPinPad(zor: Zor, server: Server): Promise<boolean> {
    const count = await zor.mekGetButtonUpCount();
    show(`${count.ButtonUpCount} releases`);
    const submitted = await zor.mekSubmitButton("");
    if (!ok(submitted)) return false;
    const response = await zor.mekProcessSubmitAndGetResponse();
    if (!ok(response) || response.ClientInput === undefined) return false;
    await server.clientInput(response.ClientInput);
    return true;
}

export async function startAgain(zor: Zor): Promise<void> {
    await zor.mekClearButton();
}

export async function closePinPad(zor: Zor): Promise<void> {
    await zor.mekCancelButton();
    await zor.mekCloseSession();
    const given = await zor.mekDeInit();
    if (given !== null) showCode("mekDeInit", given);
}

export async function explain(zor: Zor, status: number): Promise<string> {
    const text = await zor.mekStatusToString(status);
    return text.status ?? `status ${status}`;
}
