// A remote display session (docs/flows.md, "A remote display session"),
// inside a session opened as for the PIN pad.
import { ok, show } from "./page";

export interface RemoteFrames {
    sessionId: string;
    setup: string;
    first: string;
    later: readonly string[];
}

export async function showRemote(zor: Zor, imageId: number, frames: RemoteFrames, token: string): Promise<boolean> {
    const shown = await zor.mekProcessRemoteMekMessage(frames.sessionId, imageId, frames.setup, token, "", frames.first,
                                                       "{0,0}", "{320,240}");
    if (shown === null) return false;
    if (shown.pluginRetCode === 20) {
        show("no token for this page: provision again");
        return false;
    }
    if (!ok(shown)) return false;
    for (const frame of frames.later) {
        const next = await zor.mekSubmitFrame(imageId, "{0,0}", frame);
        if (next === null || next.pluginRetCode === 12 || !ok(next)) return false;
    }
    return true;
}

export async function exchange(zor: Zor, dataType: number, b64Data: string, commandId: number): Promise<string | null> {
    let room = 256;
    for (;;) {
        const reply = await zor.mekSendRecv(dataType, b64Data, room, commandId);
        if (reply.pluginRetCode !== 0) return null;
        if (reply.fnRetCode === 0) return reply.b64MekData ?? "";
        if (reply.fnRetCode !== 10 || room > 1 << 20) return null;
        room *= 2;
    }
}

export async function displayVersion(zor: Zor): Promise<number | null> {
    const answer = await zor.mekGetVersion("version");
    return answer !== null && ok(answer) ? answer.version ?? null : null;
}

export async function repaint(zor: Zor): Promise<boolean> {
    return ok(await zor.mekRepaintImage());
}
