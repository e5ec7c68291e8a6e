#pragma once
// The origin name of the page that hosts the control, asked afresh of its
// container on every call.
#include <windows.h>
#include <oleidl.h>

#include <string>

namespace OrvexWebAPI {

// The page's address: the display name of the container's moniker as 8-bit
// text. Throws std::runtime_error: "Failed to CoGetMalloc interface",
// "Failed to connect" (no client site), "Failed to get moniker for base URL",
// "Failed to get requesting url"; and what the text conversion throws.
std::string GetPageAddress(IOleClientSite* clientSite);
// The page's address normalised (NormaliseUrl); throws what GetPageAddress throws.
std::string GetRequestingUrl(IOleClientSite* clientSite);

}  // namespace OrvexWebAPI
