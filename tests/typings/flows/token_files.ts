// Listing and deleting the page's tokens (docs/flows.md, "Listing and
// deleting tokens"); neither needs the agent.

export async function tokenNames(zor: Zor): Promise<readonly string[]> {
    const listed = await zor.tavEnumerateTokensDomainBinding();
    if (listed === null || listed.pluginRetCode !== 0) return [];
    return listed.tokenFileNames ?? [];
}

export async function deleteToken(zor: Zor, name: string): Promise<"deleted" | "none" | "failed"> {
    const deleted = await zor.tavDeleteTokenDomainBinding(name);
    if (deleted === null) return "failed";
    switch (deleted.pluginRetCode) {
        case 0: return "deleted";
        case 20: return "none";
        case 13: return "failed";
    }
}
