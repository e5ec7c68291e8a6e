#pragma once
// A private user profile for a test program that uses the storage: "AppData"
// points into a fresh folder below the temp folder, so the program touches
// nobody else's files. The base folder is derived once per process, so every
// test that may derive it calls ScratchBasePath() first; the folder is
// removed when the program ends.
#include <string>

namespace ZorTest {

// The base folder the control derives from the scratch "AppData" (its
// "Roaming" replaced by "LocalLow\Orvex\webapi\"). Not created.
const std::string& ScratchBasePath();
// The scratch folder that holds the profile; exists.
const std::string& ScratchRoot();

}  // namespace ZorTest
