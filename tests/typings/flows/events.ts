// Events (docs/flows.md, "Events"): agent events for an application, display
// events of a session, and the user closing the secure window.
import { app, ok, show } from "./page";

export async function listenToAgent(zor: Zor, onPresence: (b64Data: string) => void): Promise<boolean> {
    const registered = await zor.tavRegisterEventCallback(app, (event) => {
        if (event.dataSrc === 2) onPresence(event.b64Data);
        else show(`event for ${event.appName} from ${event.dataSrc}`);
    });
    if (registered.pluginRetCode === 22) {
        show("registered already, or the application has an instance already");
        return false;
    }
    if (!ok(registered)) return false;
    const instance = await zor.getInstanceID(app);
    show(`instance ${registered.instanceID ?? instance.instanceID ?? 0}`);
    return true;
}

export async function stopListening(zor: Zor): Promise<boolean> {
    const instance = await zor.getInstanceID(app);
    const unregistered = await zor.tavUnRegisterEventCallback(app);
    if (instance.instanceID !== undefined && instance.instanceID !== 0) {
        const stopped = await zor.tavStopInstance(instance.instanceID);
        show(`instance ${stopped.instanceId} stopped: ${stopped.pluginRetCode}`);
    }
    return ok(unregistered);
}

export async function listenToDisplay(zor: Zor, onInput: () => void, onClosed: () => void): Promise<boolean> {
    return zor.setDisplayEventsCallback((event) => {
        if (event.closed) onClosed();
        else onInput();
    });
}
