// The URIs under which LV2 hosts know Tidemill1, its editor and its saved state.
#pragma once

constexpr char kTm1PluginUri[] = "urn:vantrel:tidemill1";
constexpr char kTm1UiUri[] = "urn:vantrel:tidemill1#ui";
// State: the whole bank (the VST 2 bank chunk's bytes, an atom:Chunk) and the current program
// (an atom:Int).
constexpr char kTm1StateBankUri[] = "urn:vantrel:tidemill1#bank";
constexpr char kTm1StateProgramUri[] = "urn:vantrel:tidemill1#program";
