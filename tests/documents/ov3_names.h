// Member name records of run-time texts for the document tests (the literal form is OV3_MEMBER_NAME).
#pragma once

#include "foundation/ov3_node.h"

namespace ov3test
{
inline COV3MemberName Name( const char *pText )
{
	COV3MemberName name;
	name.m_nToken = MakeStringToken( pText );
	name.m_nSymbolIndexHint = -1;
	name.m_pText = pText;
	return name;
}
} // namespace ov3test
