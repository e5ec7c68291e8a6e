// Getting a password (docs/flows.md, "Getting a password"): from the newest
// token the page kept, else from the token file as provisioned.
import { app, bufferTooSmall, ok, Server, show } from "./page";

export async function password(zor: Zor, server: Server, tokenFile: string): Promise<string | null> {
    const token = await server.savedToken();
    const file = token === "" ? tokenFile : "";
    const asked = await zor.tavGetOTP(app, 0, token, "", 0, 0, file);
    if (asked.pluginRetCode === 20) {
        show("no token for this page: provision again");
        return null;
    }
    if (asked.pluginRetCode !== 0 || asked.fnRetCode !== bufferTooSmall) return null;
    const otpLength = asked.requiredOTPDataLen ?? 0;
    const tokenLength = asked.requiredEncTokenDataLen ?? 0;
    const answer = await zor.tavGetOTP(app, 0, token, "", otpLength, tokenLength, file);
    if (!ok(answer) || answer.OTP === undefined) return null;
    if (answer.b64EncToken !== undefined) await server.saveToken(answer.b64EncToken);
    return answer.OTP;
}
