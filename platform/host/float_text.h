// How the host writes and reads floats: the shortest text that reads back to the same single-precision bits
// ("0.33333334", "16777216", "1e-45"), so that a printed result can be checked or fed back as an argument.
//
// Rules to keep:
//  - a float is widened to nothing: its own shortest form, never that of the double it converts to;
//  - the texts of infinities and NaN are "inf", "-inf", "nan" and "-nan", which the reader takes back;
//  - the reader takes the whole text or nothing: no blanks around it, nothing after it.
#pragma once

#include <string>
#include <string_view>

std::string HostFloatText( float fl );
// A double that is exactly a float as that float's text; any other double in its own shortest form.
std::string HostDoubleText( double fl );
// The whole text as a float (decimal or hexadecimal digits, an exponent, "inf", "nan"); false when it is not one
// or lies beyond the float range.
bool HostParseFloat( std::string_view text, float &flOut );
// The same for a double (the range a text has before it is read as a float).
bool HostParseDouble( std::string_view text, double &flOut );
