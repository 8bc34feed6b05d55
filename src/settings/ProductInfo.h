// The product's own texts: its name, version, version information and the maker's addresses.
#pragma once

#include <string>

inline constexpr const char* ProductName = "Pellandor";
inline constexpr const char* ProductVersion = "3.3";
inline constexpr const char* ProductTrademarks = "Pellandor is a trademark of Tirvak.";
inline constexpr const char* ProductLegalRights = "Copyright (c) Tirvak. All rights reserved.";
inline constexpr const char* MakerMailAddress = "pellandor@tirvak.example";

// The maker's home page (a site of the site table, so a test or a sites.ini can move it).
std::string MakerHomePage();
