// What differs in the browser (docs/README.md, "In Chrome, Edge and other
// Chromium-based browsers"): rejections by code, deadlines, "reset".
import { app, show, showCode } from "./page";

export async function passwordOrProblem(zor: Zor, askForAClick: () => void, startOver: () => void): Promise<string | null> {
    try {
        const otp = await zor.tavGetOTP(app, 0, "", "", 6, 81, "myToken");
        if (otp.pluginRetCode !== 0) showCode("tavGetOTP", otp);
        return otp.OTP ?? null;
    } catch (e) {
        const error = e as ZorError;
        if (error.code === "refused-activation") askForAClick();
        else if (error.code === "timeout" || error.code === "host-gone") startOver();
        else show(`${error.code}: ${error.message}`);
        return null;
    }
}

export async function updateFirmware(zor: Zor, image: string): Promise<boolean> {
    zor.deadline = 30000;
    const answer = await zor.withDeadline(600000).tavDoFWUpdate();
    show(`firmware update with ${image}: ${answer.pluginRetCode}`);
    return answer.pluginRetCode === 0 && answer.fnRetCode === 0;
}

export function restartOnReset(zor: Zor, startOver: (reason: ZorResetReason) => void): () => void {
    const listener = (event: ZorResetEvent) => {
        if (event.reason === "page-restored") show("welcome back");
        startOver(event.reason);
    };
    zor.addEventListener("reset", listener);
    return () => zor.removeEventListener("reset", listener);
}

export async function installAndRemove(zor: Zor, applet: string, b64Package: string): Promise<boolean> {
    const installed = await zor.tavInstall(applet, b64Package);
    if (installed.pluginRetCode === 15) show("the package could not be written: try later");
    if (installed.pluginRetCode !== 0) return false;
    const removed = await zor.tavUninstall(applet);
    return removed.pluginRetCode === 0;
}
