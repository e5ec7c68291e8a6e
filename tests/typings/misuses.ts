// Calls the typings refuse: each line below a @ts-expect-error must be an
// error, so a loosened declaration fails the compile.
export async function misuses(zor: Zor, app: string): Promise<void> {
    // @ts-expect-error 1 does not count as true: -1 or true binds.
    await zor.tavEndProvisioningDomainBinding(app, 0, 0, "token", 1, "");
    // @ts-expect-error an object cannot reach the control (argument-not-carried).
    await zor.tavStartProvisioning({ name: app });
    // @ts-expect-error tavGetOTP takes seven arguments.
    await zor.tavGetOTP(app, 0, "", "", 0, 0);
    // @ts-expect-error a number where the control takes a text.
    await zor.mekMouseDown(10);
    // @ts-expect-error no such method.
    await zor.tavGetOtp(app, 0, "", "", 0, 0, "token");

    const init = await zor.tavInit();
    // @ts-expect-error tavInit never answers 12.
    if (init.pluginRetCode === 12) return;
    // @ts-expect-error tavInit has no "sessionHandle".
    init.sessionHandle;
    // @ts-expect-error "fnRetCode" may be absent until "pluginRetCode" is 0.
    const status: number = init.fnRetCode;

    const started = await zor.tavStartProvisioning(app);
    // @ts-expect-error "sessionHandle" is there only when "fnRetCode" is 0.
    const session: number = started.sessionHandle;

    // @ts-expect-error mekDeInit may answer null.
    (await zor.mekDeInit()).pluginRetCode;
    // @ts-expect-error getVersion answers a text, not a result object.
    (await zor.getVersion()).pluginRetCode;
    // @ts-expect-error a callback setter answers a boolean.
    (await zor.setMouseUpCallback(() => {})).pluginRetCode;
    // @ts-expect-error mekGetButtonUpCount has no codes.
    (await zor.mekGetButtonUpCount()).pluginRetCode;

    // @ts-expect-error a pointer callback gets a point, not an agent event.
    await zor.setMouseUpCallback((event: Zor.AgentEvent) => event.appName);
    // @ts-expect-error the callback is a function.
    await zor.setDisplayEventsCallback("onEvent");

    // @ts-expect-error withDeadline answers the methods alone.
    zor.withDeadline(1000).deadline;
    // @ts-expect-error a deadline is a number of milliseconds.
    zor.deadline = "30s";

    zor.addEventListener("reset", (event) => {
        // @ts-expect-error no such reason.
        if (event.reason === "host-crashed") return;
    });
    try {
        await zor.tavDoFWUpdate();
    } catch (e) {
        // @ts-expect-error no such code.
        if ((e as ZorError).code === "timed-out") return;
    }
    void status, session;
}

export async function withoutTheExtension(): Promise<string> {
    // @ts-expect-error window.zor is there only with the extension, in a secure context.
    return window.zor.getVersion();
}
