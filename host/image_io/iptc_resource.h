// IPTC-IIM records in a JPEG: its APP13 marker holds image resources after
// the header "Photoshop 3.0", each "8BIM", a 16-bit id, a name (a Pascal
// string padded to even length), a 32-bit size and the data, padded to
// even length; resource 1028 (0x0404) is the IPTC records.
#pragma once

#include <string>

// The header an APP13 marker's data starts with, its NUL included.
constexpr char kImageResourcesHeader[] = "Photoshop 3.0";

// The IPTC records of an APP13 marker's data (from the header on); empty
// when it holds none.
std::string IptcInImageResources(const std::string &marker);

// The data of an APP13 marker that holds `iptc` alone.
std::string ImageResourcesOfIptc(const std::string &iptc);
