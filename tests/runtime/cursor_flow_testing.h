// Doubles for the tests of a cursor's control flow: an instance that counts its live cursors, and actions run on a
// cursor from inside its run, at the flow nodes of a graph, the way a cell acts on the cursor that invokes it.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "runtime/runtime_testing.h"

namespace flow_testing
{

using namespace runtime_testing;

// A cursor that tells its instance when it goes away.
class CountedCursor : public CZeltoExecCursor
{
public:
	CountedCursor( CBaseZeltoGraphInstance *pInstance, CZeltoExecCursor *pParent, int &nLive )
		: CZeltoExecCursor( pInstance, pParent ), m_nLive( nLive )
	{
		++m_nLive;
	}
	~CountedCursor() override { --m_nLive; }

private:
	int &m_nLive;
};

class CountingInstance : public TestInstance
{
public:
	using TestInstance::TestInstance;
	CZeltoExecCursor *CreateCursor( CZeltoExecCursor *pParent ) override { return new CountedCursor( this, pParent, m_nLiveCursors ); }

	int m_nLiveCursors = 0;
};

// While it lives, the action of a flow node runs on every cursor that reaches an instruction of that node, before
// the instruction executes (so the nodes acted at are NOPs). It drives the instance's debugger hook for that.
class NodeActions
{
public:
	typedef std::function<void( CZeltoExecCursor & )> Action_t;

	explicit NodeActions( CBaseZeltoGraphInstance &instance ) : m_Instance( instance )
	{
		m_Debugger.m_OnInstruction = [ this ]( CZeltoExecCursor *pCursor, const CZelto_InstructionDebug &debug ) {
			auto it = m_Actions.find( debug.m_nFlowNodeID );
			if ( it != m_Actions.end() )
				it->second( *pCursor );
		};
		m_Instance.m_pDebugger = &m_Debugger;
	}
	~NodeActions() { m_Instance.m_pDebugger = nullptr; }
	NodeActions( const NodeActions & ) = delete;
	NodeActions &operator=( const NodeActions & ) = delete;

	void At( int nFlowNodeID, Action_t action ) { m_Actions[ nFlowNodeID ] = std::move( action ); }

	RecordingDebugger m_Debugger;

private:
	CBaseZeltoGraphInstance &m_Instance;
	std::map<int, Action_t> m_Actions;
};

// The tests' fixture: instances count their cursors; the yields the tests make leave the token counter as it was.
class FlowTest : public RuntimeTest
{
protected:
	FlowTest() : m_nSavedYieldToken( ZeltoPeekNextYieldToken() ) {}
	~FlowTest() override { ZeltoSetNextYieldToken( m_nSavedYieldToken ); }

	CountingInstance &InstantiateCounting( const graphkit::GraphBuilder &graph )
	{
		ResourceBinding_t *pBinding = m_Kit.LoadResource( graph, nullptr, &m_LoadError );
		EXPECT_NE( pBinding, nullptr ) << m_LoadError;
		auto pInstance = std::make_unique<CountingInstance>( pBinding, 7u + uint32_t( m_Instances.size() ) );
		CountingInstance &instance = *pInstance;
		m_Instances.push_back( std::move( pInstance ) );
		m_Services.Register( instance );
		return instance;
	}

private:
	int32_t m_nSavedYieldToken;
};

// An outflow to instruction i of chunk c.
inline CZelto_OutflowConnection Outflow( int32_t c, int32_t i )
{
	CZelto_OutflowConnection outflow;
	outflow.m_nDestChunk = c;
	outflow.m_nInstruction = i;
	return outflow;
}

// An outflow whose values go to the registers the table names (value name -> register).
inline CZelto_OutflowConnection Outflow( int32_t c, int32_t i, const graphkit::Doc &outparams )
{
	CZelto_OutflowConnection outflow = Outflow( c, i );
	graphdef_testing::CDocument table( outparams );
	outflow.m_OutflowRegisterMap.m_Outparams.CopyFrom( table.Root() );
	return outflow;
}

// The int a run handed back, or the text of what it handed back instead.
inline std::string IntResult( const CZeltoVariant &result )
{
	if ( result.GetValueType() != ZVAL_INT )
		return "not an int (type " + std::to_string( int( result.GetValueType() ) ) + ")";
	return std::to_string( *static_cast<const int32_t *>( result.GetDataPointer() ) );
}

inline int32_t IntRegister( const CZeltoExecCursor &cursor, int r )
{
	const void *pValue = cursor.GetActiveFrame().GetRegisterAddress( r );
	return pValue ? *static_cast<const int32_t *>( pValue ) : -12345;
}

} // namespace flow_testing
