// Variables whose names are equal when letter case is ignored fail the definition's load at the later variable's
// path: an instance's document names its values by those names, ignoring case, and would keep only one of them.
#include <string>
#include <vector>

#include "graphdef_documents.h"
#include "graphdef_in_code.h"
#include "testkit.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/values/transfer_interfaces.h"

using namespace graphdef_testing;

namespace
{

// Builds one entry of the "m_Vars" array, with the type in its text form. The default type keeps
// rows short where just the name matters.
Doc Variable( const char *pszName, const char *pszType = "ZVAL_INT" )
{
	return Table( { { "m_Name", Text( pszName ) }, { "m_Type", Text( pszType ) } } );
}

class VariableNamesCheck : public DefinitionTest
{
protected:
	// The load's error text ("" when it loaded).
	std::string LoadErrors( std::vector<Doc> vars )
	{
		// The document is declared ahead of the context and the definition, so it is destroyed
		// after both and its nodes outlive the load.
		CDocument source( Table( { { "m_Vars", Array( std::move( vars ) ) } } ) );
		COV3TransferLoadContext context;
		CZeltoInterfaceHelpers_Load_NoOp interfaces( context );
		CZeltoGraphDef def;
		context.PushNode( source.Root() );
		def.LoadFromOV3( context );
		context.PopNode();
		const std::string errors = context.GetErrorString();
		// The ok flag and the text must agree, which lets the cases compare the text alone.
		EXPECT_EQ( context.IsOk(), errors.empty() ) << errors;
		return errors;
	}
};

} // namespace

// A repeated name is reported against the first variable that had it, not the nearest one: in the
// last case "Score" (3) and "score" (4) both point at "SCORE" (1). A different type does not
// excuse an equal name, as the ZVAL_STRING case shows.
TEST_F( VariableNamesCheck, NamesEqualIgnoringCaseFailAtTheLaterVariable )
{
	struct Case
	{
		const char *m_pszName;
		std::vector<Doc> m_Vars;
		std::string m_Errors;
	} cases[] = {
		{ "distinct names", { Variable( "Score" ), Variable( "Scores" ), Variable( "Health", "ZVAL_FLOAT" ) }, "" },
		{ "one variable", { Variable( "Score" ) }, "" },
		{ "case only", { Variable( "Score" ), Variable( "score", "ZVAL_STRING" ) },
			"m_Vars[1]: Variable 'score' has the name of variable 0 ('Score') when letter case is ignored" },
		{ "the same name", { Variable( "Score" ), Variable( "Score" ) },
			"m_Vars[1]: Variable 'Score' has the name of variable 0 ('Score') when letter case is ignored" },
		{ "unnamed ones are not compared", { Variable( "" ), Variable( "" ), Variable( "x" ) }, "" },
		{ "every later one, in variable order",
			{ Variable( "Lives" ), Variable( "SCORE" ), Variable( "lives" ), Variable( "Score" ), Variable( "score" ) },
			"m_Vars[2]: Variable 'lives' has the name of variable 0 ('Lives') when letter case is ignored\n"
			"m_Vars[3]: Variable 'Score' has the name of variable 1 ('SCORE') when letter case is ignored\n"
			"m_Vars[4]: Variable 'score' has the name of variable 1 ('SCORE') when letter case is ignored" },
	};
	// Not const, because each case's variables are moved into the load; a case can run just once.
	for ( Case &c : cases )
	{
		std::string errors = LoadErrors( std::move( c.m_Vars ) );
		// Drops the line end after the last message; those between messages stay and are compared.
		while ( !errors.empty() && errors.back() == '\n' )
			errors.pop_back();
		EXPECT_EQ( errors, c.m_Errors ) << c.m_pszName;
	}
}
