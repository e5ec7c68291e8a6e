#pragma once
// The origin name of the page that hosts the control, asked afresh of its
// container on every call.
#include <windows.h>
#include <oleidl.h>

#include <string>

namespace OrvexWebAPI {

// The display name of the container's moniker, normalised (NormaliseUrl).
// Throws std::runtime_error: "Failed to CoGetMalloc interface", "Failed to
// connect" (no client site), "Failed to get moniker for base URL", "Failed to
// get requesting url"; and what the text conversion throws.
std::string GetRequestingUrl(IOleClientSite* clientSite);

}  // namespace OrvexWebAPI
