// The one-line text of a register map.
#include "kovo0/bufferstring.h"
#include "zelto_system/graphdef/register_map.h"

namespace
{

// Appends "<open>", then every member through appendMember with the separators " " / ", " and a closing blank, then
// "}".
template <typename Fn> void AppendTable( CBufferString &text, const char *pszOpen, const Orvane3 &table, Fn &&appendMember )
{
	// The caller's text already ends in the brace, so no members give " in {}", while two give "
	// in { x, y }" with blanks just inside the braces.
	text.Append( pszOpen );
	const int nCount = table.GetMemberCount();
	for ( int i = 0; i < nCount; ++i )
	{
		text.Append( i == 0 ? " " : ", " );
		appendMember( i );
	}
	if ( nCount > 0 )
		text.Append( " " );
	text.Append( "}" );
}

} // namespace

void ZeltoRegisterMap_t::AppendDescription( CBufferString &text, const ZeltoRegisterMap_t &map )
{
	const Orvane3 &inputs = map.m_Inparams;
	AppendTable( text, " in {", inputs, [ & ]( int i ) {
		// The lookup key is built from the input's own token and text, so the movable set is
		// searched by name, not by position.
		const COV3MemberName name( inputs.GetMemberToken( i ), -1, inputs.GetMemberNameText( i ) );
		// Only presence in the set matters; the value stored there is not read.
		const bool bMovable = map.m_InparamsWhichCanBeMoved.FindMember( name ) != nullptr;
		text.AppendFormat( "R%d%s%s", inputs.GetMemberNode( i )->GetInt(), bMovable ? "*MOVE=>" : "->", name.m_pText );
	} );
	const Orvane3 &outputs = map.m_Outparams;
	AppendTable( text, " out {", outputs, [ & ]( int i ) {
		// Outputs put the name first because the value flows from the name into the register, the
		// reverse of inputs.
		text.AppendFormat( "%s->R%d", outputs.GetMemberNameText( i ), outputs.GetMemberNode( i )->GetInt() );
	} );
}
