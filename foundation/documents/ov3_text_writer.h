// The canonical writer of document texts.
#pragma once

#include <string>

class Orvane3;

namespace OV3Text
{

class CTextOutput;

// Appends the canonical body text of the node to out. Strict: false at the first node that would not load back
// equal (out then holds a partial text; pError the reason). Debug (bStrict false): writes everything it can,
// with a comment where strict writing would stop, and always returns true.
bool WriteBody( const Orvane3 *pNode, bool bStrict, CTextOutput &out, std::string *pError );

} // namespace OV3Text
