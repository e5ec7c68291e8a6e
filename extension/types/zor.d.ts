// The page's `window.zor` of the browser extension, for pages written in
// TypeScript: the control's methods with their arguments, each method's
// answer (its "pluginRetCode" values, its keys, null where it may answer
// null), the codes a call rejects with, and the "reset" event.
// docs/reference.md says what each method does; extension/README.md what
// differs in the browser. tests/typings checks this file against the type
// library and the guide.

interface Window {
    /** Only in secure contexts of a page with an origin of its own, with the extension installed. */
    readonly zor?: Zor;
}

interface ZorEventMap {
    reset: ZorResetEvent;
}

/** `window.zor`: the control's methods, the page's deadline, and the "reset" event. */
interface Zor extends EventTarget, ZorMethods {
    /**
     * Milliseconds each later call of the page may take, counted from when the
     * host starts on it; 180000 by default. Any value but 1 to 2147483647 throws
     * a `RangeError`.
     */
    deadline: number;
    /** The methods with a deadline of their own (1 to 2147483647 ms, else a `RangeError`). */
    withDeadline(ms: number): ZorMethods;
    addEventListener<K extends keyof ZorEventMap>(
        type: K, listener: (this: Zor, event: ZorEventMap[K]) => void, options?: boolean | AddEventListenerOptions): void;
    addEventListener(
        type: string, listener: EventListenerOrEventListenerObject | null, options?: boolean | AddEventListenerOptions): void;
    removeEventListener<K extends keyof ZorEventMap>(
        type: K, listener: (this: Zor, event: ZorEventMap[K]) => void, options?: boolean | EventListenerOptions): void;
    removeEventListener(
        type: string, listener: EventListenerOrEventListenerObject | null, options?: boolean | EventListenerOptions): void;
}

/** Why the control behind the page was replaced by a fresh one. */
type ZorResetReason =
    /** The host ended by itself, crashed, or was killed. */
    | "host-exited"
    /** The host was ended because a call's deadline passed. */
    | "host-timeout"
    /** The browser stopped the extension's service worker, and the host with it. */
    | "worker-restarted"
    /** The page came back from the back/forward cache; its host ended when it was hidden. */
    | "page-restored";

/**
 * Fired before any answer of a fresh control: everything the old one held
 * is gone (tavInit, mekInit, sessions, images, callbacks, event
 * registrations, instances); token files stay. Start over.
 */
interface ZorResetEvent extends Event {
    readonly type: "reset";
    readonly reason: ZorResetReason;
}

/** Why a call got no answer from the control (extension/README.md, "When a call rejects"). */
type ZorErrorCode =
    /** An argument of a kind that cannot reach the control (object, array, `undefined`, BigInt). */
    | "argument-not-carried"
    /** Over 16 MiB as JSON, or an answer over the browser's 1 MiB: split the work. */
    | "too-large"
    /** Arguments the method does not take (count, type, range). */
    | "argument-refused"
    /** No call the host knows. */
    | "bad-call"
    /** Not a secure context, or a sandboxed document. */
    | "refused-context"
    /** `mekEstablishSession` in a frame of another origin than the top-level document. */
    | "refused-frame"
    /** `mekEstablishSession` before the user had interacted with the page. */
    | "refused-activation"
    /** A tab with four documents that have a host already. */
    | "too-many-hosts"
    /** The host failed on the call: the control's method failed of itself, or its answer has no JSON form. */
    | "host-error"
    /** No host could be reached: not installed, could not start, or the control could not be opened. */
    | "host-unavailable"
    /** The host ended while the call waited: see "reset". */
    | "host-gone"
    /** No answer within the deadline; the host was ended: see "reset". */
    | "timeout"
    /** The page was hidden while the call waited, or when it was made. */
    | "page-hidden";

/**
 * What a call's promise rejects with (`argument-not-carried` as a `TypeError`).
 * In a `catch`, the value is `unknown`: `(e as ZorError).code`.
 */
interface ZorError extends Error {
    readonly code: ZorErrorCode;
}

declare namespace Zor {
    /**
     * A result object: "pluginRetCode" is the control's verdict, one of the
     * method's `Code`s; only when it is 0 does "fnRetCode" hold the library's
     * status, otherwise a preset or nothing. The method's keys are there only
     * where docs/reference.md says; read them after the codes.
     *
     * 0 done (go on by "fnRetCode"); 10 library not installed; 11 the agent
     * lacks the function; 12 an argument refused; 13 unexpected failure;
     * 14 no memory for a buffer (or a negative length); 15 an applet package
     * not written; 16 display session open without events; 17 the updater
     * has not run for two days (ask `isUpdaterPromptRequired`); 18 a token
     * file of that name exists; 19 a token file name, origin or binding
     * domain not allowed; 20 no such token file for this page; 21 a token
     * file not created; 22 an agent event registration refused.
     */
    type Answer<Code extends number, Keys = {}> = Readonly<Partial<Keys>> &
        (Code extends 0
            ? { readonly pluginRetCode: Code; readonly fnRetCode: number }
            : { readonly pluginRetCode: Code; readonly fnRetCode?: number });

    /** Any result object, e.g. for a page's own `ok(answer)`. */
    type AnyAnswer = Answer<number, {}>;

    /** Codes of an agent method that takes an application name and no length. */
    type AgentCode = 0 | 10 | 11 | 12 | 13 | 17;
    /** Codes of an agent method with a length or data to hand over. */
    type AgentDataCode = 0 | 10 | 11 | 12 | 13 | 14 | 17;
    /** Codes of a display method. */
    type DisplayCode = 0 | 10 | 13;

    interface VersionKeys {
        /** When "fnRetCode" is 0; its low byte (`version & 0xff`) is the agent's generation. */
        version: number;
    }
    interface DataKeys {
        /** When "fnRetCode" is 11: call again with this length. */
        requiredDataLen: number;
        /** When "fnRetCode" is 0 and the device answered bytes: base64. */
        b64Data: string;
    }
    interface SessionKeys {
        /** When "fnRetCode" is 0: the session's handle for the later calls. */
        sessionHandle: number;
    }
    interface EncTokenKeys {
        /** When "fnRetCode" is 11: call again with this length. */
        requiredEncTokenLen: number;
        /** The encrypted token (base64) when "fnRetCode" is 0; kept after a failed store (18, 19, 21). */
        b64EncToken: string;
    }
    interface OTPKeys {
        /** When "fnRetCode" is 11. */
        requiredOTPDataLen: number;
        /** When "fnRetCode" is 11. */
        requiredEncTokenDataLen: number;
        /** When "fnRetCode" is 0: the password as text. */
        OTP: string;
        /** When "fnRetCode" is 0: the password's bytes (base64). */
        b64OTP: string;
        /** When "fnRetCode" is 0: the advanced token; pass it as `b64EncToken` next time. */
        b64EncToken: string;
    }
    interface TokenListKeys {
        /** The page's own origin's token files. */
        tokenFileNames: readonly string[];
    }
    interface InstanceIDKeys {
        /** With a third-generation agent: the application's instance, 0 when none. */
        instanceID: number;
    }
    interface StoppedInstanceKeys {
        /** The number given. */
        instanceId: number;
    }
    interface PlatformKeys {
        /** When "pluginRetCode" is 0. */
        manufacturer: string;
        /** When "pluginRetCode" is 0. */
        model: string;
        /** When "pluginRetCode" is 0. */
        serialNumber: string;
    }
    interface UpdaterPromptAnswer {
        /** True until the updater has recorded the user's opt-in; false on 13. */
        readonly promptRequired: boolean;
    }
    interface ImageKeys {
        /** When the image was made. */
        ImageId: number;
    }
    interface DisplayVersionKeys {
        /** When "fnRetCode" is 0. */
        version: number;
    }
    interface StatusKeys {
        /** The library's text for the status (at most 127 bytes). */
        status: string;
    }
    interface ClientInputKeys {
        /** Once the library was called: the response for the page's server (base64), `""` for none. */
        ClientInput: string;
    }
    interface MekDataKeys {
        /** When the status is 0 and the reply is not empty: the reply (base64). */
        b64MekData: string;
        /** Twice the reply's length in bytes, plus 3. */
        Length: number;
    }
    interface ButtonUpCount {
        /** The releases passed on since `mekInit` without an image, `mekCloseSession` or the window's creation. */
        readonly ButtonUpCount: number;
    }

    /** An agent event, on the page's thread. */
    interface AgentEvent {
        /** The application's name, cut to 32 bytes. */
        readonly appName: string;
        /** The event's source, 0 to 255. */
        readonly dataSrc: number;
        /** The event's bytes (base64, ending with a line break). */
        readonly b64Data: string;
    }
    /** A press or release on the shown image, in client coordinates of the control's window. */
    interface PointerPoint {
        readonly XCode: number;
        readonly YCode: number;
    }
    /** A display event; `closed` when the user closed the secure window (the session has ended). */
    interface DisplayEvent {
        readonly callback: 0;
        readonly closed?: true;
    }
}

/**
 * The control's 46 methods, each a promise of its answer in IE mode
 * (docs/reference.md). Texts are strings, numbers 32-bit integers; an
 * empty text counts as absent.
 */
interface ZorMethods {
    /** Initialises the agent; give each success back with `tavDeInit`. */
    tavInit(): Promise<Zor.Answer<0 | 10 | 11 | 13 | 17>>;
    /** Opens a provisioning session. 12: a third-generation agent and an empty name. */
    tavStartProvisioning(appName: string): Promise<Zor.Answer<Zor.AgentCode, Zor.SessionKeys>>;
    /** Hands the server's message (base64) to the device. */
    tavSendData(appName: string, sessionHandle: number, dataType: number, b64Data: string): Promise<Zor.Answer<Zor.AgentDataCode>>;
    /** The device's next message: call with 0, then with "requiredDataLen". */
    tavReceiveData(appName: string, sessionHandle: number, dataType: number, expDataLen: number): Promise<Zor.Answer<Zor.AgentDataCode, Zor.DataKeys>>;
    /** Gives back one of this control's initialisations (0, 0 also when it holds none). */
    tavDeInit(): Promise<Zor.Answer<0 | 13>>;
    /** Ends the session; with a file name the token is also stored, unbound. */
    tavEndProvisioning(appName: string, sessionHandle: number, expEncTokenLen: number, encTokenFilename: string): Promise<Zor.Answer<Zor.AgentDataCode | 18 | 19 | 21, Zor.EncTokenKeys>>;
    /**
     * As `tavEndProvisioning`; with `enableDomainBinding` `true` (or -1; 1 does
     * not count) and a file name the token is stored for the page's origin and,
     * when given, for `bindingDomain` (its own host or a parent domain, with its
     * scheme and port; else 19 after the page's own copy).
     */
    tavEndProvisioningDomainBinding(appName: string, sessionHandle: number, expEncTokenLen: number, encTokenFilename: string, enableDomainBinding: boolean | -1 | 0, bindingDomain: string): Promise<Zor.Answer<Zor.AgentDataCode | 18 | 19 | 21, Zor.EncTokenKeys>>;
    /** A server message of the SVP exchange to the device. */
    tavProcessSVPMessage(appName: string, sessionHandle: number, b64Data: string): Promise<Zor.Answer<Zor.AgentDataCode>>;
    /** The device's SVP message: call with 0, then with "requiredDataLen". */
    tavGetSVPMessage(appName: string, sessionHandle: number, expDataLen: number): Promise<Zor.Answer<Zor.AgentDataCode, Zor.DataKeys>>;
    /** `tavSendData` and `tavReceiveData` in one call. */
    tavSendAndReceiveData(appName: string, sessionHandle: number, dataType: number, b64InData: string, expOutDataLen: number): Promise<Zor.Answer<Zor.AgentDataCode, Zor.DataKeys>>;
    /** The device's capabilities of a type: call with 0, then with "requiredDataLen". */
    tavGetCapabilities(appName: string, type: number, expDataLen: number): Promise<Zor.Answer<0 | 10 | 11 | 13 | 14 | 17, Zor.DataKeys>>;
    /** The agent's version; its low byte is the generation. */
    tavGetVersion(): Promise<Zor.Answer<0 | 10 | 11 | 13 | 17, Zor.VersionKeys>>;
    /** Installs an applet (`srcFile` base64; empty: the shipped OATH package). 15: the package not written. */
    tavInstall(appName: string, srcFile: string): Promise<Zor.Answer<Zor.AgentDataCode | 15>>;
    /** Removes an applet. */
    tavUninstall(appName: string): Promise<Zor.Answer<0 | 10 | 11 | 13 | 17>>;
    /** Updates the device's firmware, the slowest method (a minute or two on a device). */
    tavDoFWUpdate(): Promise<Zor.Answer<0 | 10 | 11 | 13 | 17>>;
    /**
     * A password from the token text, else from the page's token file: call
     * with lengths 0, then with the two required lengths; keep the newest
     * "b64EncToken". 20: the file named is not there for this page.
     */
    tavGetOTP(appName: string, sessionHandle: number, b64EncToken: string, b64VendorData: string, expOTPLen: number, expEncTokenLen: number, encTokenFilename: string): Promise<Zor.Answer<Zor.AgentDataCode | 20, Zor.OTPKeys>>;
    /** The page's own token files; null when the page's origin is empty, 13 without an address. */
    tavEnumerateTokensDomainBinding(): Promise<Zor.Answer<0 | 13, Zor.TokenListKeys> | null>;
    /** Deletes one of the page's token files; null when the page's origin is empty. */
    tavDeleteTokenDomainBinding(encTokenFilename: string): Promise<Zor.Answer<0 | 13 | 20> | null>;
    /** Registers for agent events; `EventCallback` becomes the control's one events function. 22: registered already. */
    tavRegisterEventCallback(appID: string, EventCallback: (event: Zor.AgentEvent) => void): Promise<Zor.Answer<Zor.AgentDataCode | 22, Zor.InstanceIDKeys>>;
    /** Ends the registration; undelivered events are dropped. 22: not registered by this control. */
    tavUnRegisterEventCallback(appID: string): Promise<Zor.Answer<0 | 10 | 11 | 13 | 17 | 22>>;
    /** The control's version, "5.0.5". */
    getVersion(): Promise<string>;
    /** Initialises the display library; give each success back with `mekDeInit`. */
    mekInit(CommsMode: number, AppletId: string): Promise<Zor.Answer<Zor.DisplayCode>>;
    /**
     * Opens a session on the control's window (the top-level document or a
     * frame of its origin, after a user's interaction). 16: open, without
     * events. Null when the control has no window.
     */
    mekEstablishSession(): Promise<Zor.Answer<Zor.DisplayCode | 16> | null>;
    /** Gives back one initialisation; null when this control holds none. */
    mekDeInit(): Promise<Zor.Answer<Zor.DisplayCode> | null>;
    /** Closes the session and takes its image away. */
    mekCloseSession(): Promise<Zor.Answer<Zor.DisplayCode>>;
    /** A release at `{x,y}` to the shown image; null without a text. */
    mekMouseUp(Dimensions: string): Promise<Zor.Answer<Zor.DisplayCode> | null>;
    /** A press at `{x,y}` to the shown image; null without a text. */
    mekMouseDown(Dimensions: string): Promise<Zor.Answer<Zor.DisplayCode> | null>;
    /** Submits the entered input (a captcha's text; unused for a PIN pad); null without such an image. */
    mekSubmitButton(CaptchaStr: string): Promise<Zor.Answer<Zor.DisplayCode | 12> | null>;
    /** Releases the shown image; its input is dropped. */
    mekCancelButton(): Promise<Zor.Answer<Zor.DisplayCode>>;
    /** Empties the input entered so far. */
    mekClearButton(): Promise<Zor.Answer<Zor.DisplayCode>>;
    /** A later frame of a remote image at `{x,y}`; null without a position or frame. */
    mekSubmitFrame(ImageId: number, FramePosition: string, FrameBuffer: string): Promise<Zor.Answer<Zor.DisplayCode | 12> | null>;
    /** A raw message to the display; "fnRetCode" 10 asks for a larger `ExpectedLen`. */
    mekSendRecv(dataType: number, InBuffer: string, ExpectedLen: number, mekCommandID: number): Promise<Zor.Answer<Zor.DisplayCode | 12, Zor.MekDataKeys>>;
    /** Draws the shown image again. */
    mekRepaintImage(): Promise<Zor.Answer<Zor.DisplayCode>>;
    /** Shows a PIN pad (`ImageType` 1 or 2) or captcha (3); positions `{x,y}`, sizes `{width,height}`. */
    mekCreateStdImage(ImageType: number, ImageId: number, ImagePos: string, ImageSize: string, ImageColor: number, ButtonSize: string, ButtonColor: number, FontType: number, FontColor: number, CaptchaLen: number, LogoSize: string, LogoBuffer: string, LogoSignatureLen: number, LogosignatureBuffer: string): Promise<Zor.Answer<Zor.DisplayCode, Zor.ImageKeys>>;
    /** Sets up a remote display session and shows its first frame; null without one of its five texts. */
    mekProcessRemoteMekMessage(SessionId: string, ImageId: number, ChannelSetupMessage: string, b64EncToken: string, TokenFileName: string, RemoteMekBuffer: string, FramePosition: string, ImageSize: string): Promise<Zor.Answer<Zor.DisplayCode | 12 | 14 | 20> | null>;
    /** The display library's version; the text must be given (null without it). */
    mekGetVersion(mekVersion: string): Promise<Zor.Answer<Zor.DisplayCode, Zor.DisplayVersionKeys> | null>;
    /** The function releases on the shown image reach; true when stored. */
    setMouseUpCallback(MouseUpCallback: (point: Zor.PointerPoint) => void): Promise<boolean>;
    /** The function presses on the shown image reach; true when stored. */
    setMouseDownCallback(MouseDownCallback: (point: Zor.PointerPoint) => void): Promise<boolean>;
    /** Submits the shown image's input; "ClientInput" goes to the page's server as it is. */
    mekProcessSubmitAndGetResponse(): Promise<Zor.Answer<Zor.DisplayCode, Zor.ClientInputKeys>>;
    /** The releases passed on; no codes. */
    mekGetButtonUpCount(): Promise<Zor.ButtonUpCount>;
    /** The function display events reach; true when stored. */
    setDisplayEventsCallback(EventCallback: (event: Zor.DisplayEvent) => void): Promise<boolean>;
    /** The library's text for a status. */
    mekStatusToString(mekStatus: number): Promise<Zor.Answer<Zor.DisplayCode, Zor.StatusKeys>>;
    /** Maker, model and serial number; 13 when the machine does not tell them. */
    getPlatformInfo(): Promise<Zor.Answer<0 | 13, Zor.PlatformKeys>>;
    /** Whether to offer the updater; ask it when an agent method answers 17. */
    isUpdaterPromptRequired(): Promise<Zor.Answer<0 | 13> & Zor.UpdaterPromptAnswer>;
    /** Stops an instance this control started (12 for any other number). */
    tavStopInstance(instanceID: number): Promise<Zor.Answer<Zor.AgentDataCode, Zor.StoppedInstanceKeys>>;
    /** The instance this control started for the name, 0 when none. */
    getInstanceID(appID: string): Promise<Zor.Answer<0, Zor.InstanceIDKeys>>;
}
