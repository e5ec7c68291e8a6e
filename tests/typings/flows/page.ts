// What the flows share: the page's own check of an answer, its server and
// its way of telling the user.

export const app = "sample-app";
// The message type of the simulated device's provisioning protocol.
export const dataType = 600;
// The agent's "buffer too small": the answer names the length it needs.
export const bufferTooSmall = 11;

export function ok(answer: Zor.AnyAnswer | null): boolean {
    return answer !== null && answer.pluginRetCode === 0 && answer.fnRetCode === 0;
}

/** The page's server: it answers the device's provisioning messages and keeps the newest token. */
export interface Server {
    provision(helloBase64: string): Promise<string>;
    acknowledge(acknowledgeBase64: string): Promise<void>;
    savedToken(): Promise<string>;
    saveToken(b64EncToken: string): Promise<void>;
    clientInput(b64: string): Promise<void>;
}

export function show(line: string): void {
    console.log(line);
}

export function showCode(what: string, answer: Zor.AnyAnswer | null): void {
    show(answer === null ? `${what}: no answer` : `${what}: ${answer.pluginRetCode} ${answer.fnRetCode}`);
}
