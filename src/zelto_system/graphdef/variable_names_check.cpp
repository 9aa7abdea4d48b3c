// Distinct variable names. Names compare as their case-insensitive symbols, so two names are equal exactly when their
// symbols are the same handle; sorting by handle finds every repeat in n log n, whatever a resource holds.
#include "zelto_system/graphdef/variable_names_check.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "foundation/documents/ov3_transfer.h"
#include "zelto_system/graphdef/graphdef.h"

void ZeltoCheckVariableNames( const CZeltoGraphDef &def, COV3TransferLoadContext &context )
{
	const int nVars = def.m_Vars.Count();
	if ( nVars < 2 )
		return;
	// Variables without a name are found by no name either; only named ones are compared.
	std::vector<std::pair<const void *, int>> byName;
	byName.reserve( size_t( nVars ) );
	for ( int i = 0; i < nVars; ++i )
	{
		if ( const void *pHandle = def.m_Vars[ i ].m_Name.m_Symbol.GetHandle() )
			byName.emplace_back( pHandle, i );
	}
	std::sort( byName.begin(), byName.end(), []( const auto &a, const auto &b ) {
		return a.first != b.first ? std::less<const void *>()( a.first, b.first ) : a.second < b.second;
	} );

	// Each later variable of a name with the first variable of that name, reported in variable order.
	std::vector<std::pair<int, int>> repeats;
	for ( size_t k = 1, nFirst = 0; k < byName.size(); ++k )
	{
		if ( byName[ k ].first != byName[ nFirst ].first )
			nFirst = k;
		else
			repeats.emplace_back( byName[ k ].second, byName[ nFirst ].second );
	}
	std::sort( repeats.begin(), repeats.end() );

	static constexpr COV3MemberName kVars = OV3_MEMBER_NAME( "m_Vars" );
	for ( const auto &[ nLater, nFirst ] : repeats )
	{
		context.PushMemberName( kVars );
		context.PushArrayIndex( nLater );
		context.ReportError( "Variable '%s' has the name of variable %d ('%s') when letter case is ignored", def.m_Vars[ nLater ].m_Name.String(), nFirst,
			def.m_Vars[ nFirst ].m_Name.String() );
		context.PopPath();
		context.PopPath();
	}
}
