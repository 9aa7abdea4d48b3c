// The graph load context: the reporter registered on its own load context, and the errors it keeps by scope.
#include <string>

#include <gtest/gtest.h>

#include "foundation/documents/ov3_node.h"
#include "zelto_system/runtime/graph_load_context.h"

namespace
{

// Checks a graph load context from the caller's side: which load context it registers itself on as
// the error reporter, and how reported errors land in a member tree keyed by the scope open at the
// time. ErrorOf turns that tree into comparable text, so the second test can read what each scope
// holds after the pushes and pops.
constexpr COV3MemberName kReporter = OV3_MEMBER_NAME( ZELTO_GRAPH_LOAD_ERROR_REPORTER_INTERFACE );

std::string ErrorOf( const CZeltoGraphLoadContext &context, const char *pszScope )
{
	const Orvane3 *pErrors = context.GetErrors();
	const Orvane3 *pError = pErrors ? pErrors->FindMember( COV3MemberName::FromText( pszScope ) ) : nullptr;
	return pError ? pError->GetString() : "<none>";
}

TEST( GraphLoadContext, ItsOwnLoadContextFindsItAsTheErrorReporter )
{
	CZeltoGraphLoadContext context;
	EXPECT_EQ( context.GetLoadContext().GetTransferInterface( kReporter, true ), static_cast<IZeltoGraphLoadErrorReporter *>( &context ) );
	COV3TransferLoadContext caller;
	CZeltoGraphLoadContext borrowing( caller );
	EXPECT_EQ( &borrowing.GetLoadContext(), &caller );
	EXPECT_EQ( caller.GetTransferInterface( kReporter, true ), nullptr ) << "over a caller's context it registers nothing itself";
}

TEST( GraphLoadContext, EachScopeKeepsItsLastErrorAndErrorsOutsideEveryScopeAreDropped )
{
	CZeltoGraphLoadContext context;
	context.ReportError( "before any scope" );
	EXPECT_EQ( context.GetErrors(), nullptr );

	context.PushScope( COV3MemberName::FromText( "a" ) );
	context.ReportError( "first" );
	context.ReportError( "second" );
	context.PopScope();
	context.PushScope( COV3MemberName::FromText( "b" ) );
	// A null text still creates the entry for "b", which is why the member count below is 2.
	context.ReportError( nullptr );
	context.PopScope();
	EXPECT_EQ( context.GetScopeDepth(), 0 );
	ASSERT_NE( context.GetErrors(), nullptr );
	EXPECT_EQ( context.GetErrors()->GetMemberCount(), 2 );
	EXPECT_EQ( ErrorOf( context, "a" ), "second" );
	EXPECT_EQ( ErrorOf( context, "b" ), "" );
}

} // namespace
