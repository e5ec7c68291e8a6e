// Provisioning a bound token (docs/flows.md, "Provisioning a bound token").
import { app, bufferTooSmall, dataType, ok, Server, showCode } from "./page";

// Every output is asked for with no room first, then with the length the
// agent names.
async function negotiated<A extends Zor.AnyAnswer>(call: (length: number) => Promise<A>, required: (a: A) => number | undefined): Promise<A> {
    const asked = await call(0);
    const length = asked.pluginRetCode === 0 && asked.fnRetCode === bufferTooSmall ? required(asked) : undefined;
    return length === undefined ? asked : call(length);
}

export async function provision(zor: Zor, server: Server, tokenFile: string): Promise<string | null> {
    const listed = await zor.tavEnumerateTokensDomainBinding();
    if (listed !== null && listed.pluginRetCode === 0 && (listed.tokenFileNames ?? []).includes(tokenFile)) {
        const deleted = await zor.tavDeleteTokenDomainBinding(tokenFile);
        if (deleted === null || deleted.pluginRetCode !== 0) return null;
    }
    const started = await zor.tavStartProvisioning(app);
    if (!ok(started) || started.sessionHandle === undefined) {
        showCode("tavStartProvisioning", started);
        return null;
    }
    const session = started.sessionHandle;
    const receive = (length: number) => zor.tavReceiveData(app, session, dataType, length);
    const hello = await negotiated(receive, (a) => a.requiredDataLen);
    if (!ok(hello) || hello.b64Data === undefined) return null;
    const sent = await zor.tavSendData(app, session, dataType, await server.provision(hello.b64Data));
    if (!ok(sent)) return null;
    const acknowledge = await negotiated(receive, (a) => a.requiredDataLen);
    if (!ok(acknowledge) || acknowledge.b64Data === undefined) return null;
    await server.acknowledge(acknowledge.b64Data);
    const end = await negotiated((length) => zor.tavEndProvisioningDomainBinding(app, session, length, tokenFile, true, ""),
                                 (a) => a.requiredEncTokenLen);
    switch (end.pluginRetCode) {
        case 0:
            return end.fnRetCode === 0 ? end.b64EncToken ?? null : null;
        case 18:
            showCode("a token file of that name exists", end);
            return null;
        case 19:
        case 21:
            // The device has let go of the token: keep it.
            return end.b64EncToken ?? null;
        default:
            showCode("tavEndProvisioningDomainBinding", end);
            return null;
    }
}

export async function provisionOnce(zor: Zor, server: Server, tokenFile: string): Promise<string | null> {
    const init = await zor.tavInit();
    if (!ok(init)) return null;
    try {
        return await provision(zor, server, tokenFile);
    } finally {
        await zor.tavDeInit();
    }
}
