// The observable condition: its members (reflected), the dependency test and the evaluation on a temporary cursor.
#include "zelto_system/cells/observable_bool_expression.h"

#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/runtime/cursor_cancel.h"
#include "zelto_system/runtime/cursor_control_storage.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/values/reflected_class.h"

namespace
{

// A vector of index records as an array of integers: each element read with its width's checked reader, the element
// bytes (rounded up to 16) added to the save's scratch tally, and a vector being loaded through a scratch pool taking
// its storage from the pool. A member that is not an array reads as the empty list.
template <typename V> struct ZeltoIndexVectorKind : ZeltoMemberKindBase
{
	typedef typename ZeltoSchemaVectorTraits<V>::Element_t Element_t;
	static SchemaType_t *SchemaType( const CZeltoSchemaFieldTypes &types ) { return ZeltoSchemaFieldVectorType<V>( types ); }
	static bool IsEmpty( const V &vector ) { return vector.Count() == 0; }
	static void Write( COV3TransferSaveContext &context, const COV3MemberName &name, const V &vector )
	{
		Orvane3 *pArray = ZeltoAddMemberArray( context, name, vector.Count(), sizeof( Element_t ) );
		for ( int i = 0; i < vector.Count(); ++i )
			pArray->GetArrayElement( i )->SetInt32( int32_t( vector[ i ].m_Value ) );
	}
	static void Read( COV3TransferLoadContext &context, const Orvane3 &node, V &vector )
	{
		Orvane3 &array = const_cast<Orvane3 &>( node ); // read only; packed arrays are normalised on the way
		const int nCount = array.IsArray() ? array.GetArrayCount() : 0;
		ZeltoSizeLoadedVector( context, vector, nCount );
		for ( int i = 0; i < nCount; ++i )
		{
			context.PushArrayIndex( i );
			const Orvane3 &element = *array.GetArrayElement( i );
			if constexpr ( sizeof( Element_t ) == 2 )
				vector[ i ].m_Value = element.GetInt16Checked( &context );
			else
				vector[ i ].m_Value = element.GetInt32Checked( &context );
			context.PopPath();
		}
	}
};

} // namespace

template <> struct ZeltoReflection<ZeltoObservableBoolExpression_t> : ZeltoRecordReflection<ZeltoObservableBoolExpression_t>
{
	static constexpr auto Members()
	{
		return std::tuple{ ZELTO_MEMBER( m_EvaluateConnection ), ZELTO_MEMBER_AS( m_DependentObservableVars, ZeltoIndexVectorKind ),
			ZELTO_MEMBER_AS( m_DependentObservableBlackboardReferences, ZeltoIndexVectorKind ) };
	}
};

ZELTO_DEFINE_REFLECTED_RECORD( ZeltoObservableBoolExpression_t )

bool ZeltoObservableBoolExpression_t::DependsOn( const CZeltoExecCursor *pCursor, const ZeltoSymbol_t &sourceName, int32_t nVariableNodeID ) const
{
	const CZeltoGraphDef *pDef = pCursor ? pCursor->GetGraphDef() : nullptr;
	if ( !pDef )
		return false;
	if ( sourceName.IsEmpty() )
	{
		if ( m_DependentObservableVars.Count() == 0 )
			return false;
		const int32_t nVar = pDef->FindVariableByEditorNodeID( nVariableNodeID );
		for ( const ZeltoRuntimeVarIndex_t &var : m_DependentObservableVars )
		{
			if ( nVar != -1 && var.m_Value == nVar )
				return true;
		}
		return false;
	}
	const int nReferences = pDef->m_BlackboardReferences.Count();
	for ( const ZeltoRuntimeBlackboardReferenceIndex_t &reference : m_DependentObservableBlackboardReferences )
	{
		if ( reference.IsValidFor( nReferences ) && pDef->m_BlackboardReferences[ reference.m_Value ].m_nNodeID.m_Value == nVariableNodeID )
			return true;
	}
	return false;
}

bool ZeltoObservableBoolExpression_t::Evaluate( CZeltoExecCursor *pCursor ) const
{
	CBaseZeltoGraphInstance *pInstance = pCursor ? pCursor->GetGraphInstance() : nullptr;
	// Without a chunk nothing would run: no cursor is made for it.
	if ( !pInstance || m_EvaluateConnection.m_nDestChunk < 0 || !pInstance->AdmitNewCursor( pCursor ) )
		return false;
	CZeltoExecCursor *pEval = pInstance->CreateCursor( pCursor );
	if ( !pEval )
		return false;

	// Observables the condition reads reach the waiting cursor's scope through the parent link.
	CZeltoCursorControlStorage *pWaiterStorage = pCursor->GetControlStorage();
	if ( pWaiterStorage && pWaiterStorage->m_pObservableScope )
	{
		++pWaiterStorage->m_nLiveChildren;
		pEval->EnsureControlStorage().m_pParentLink = pCursor;
	}
	const CZeltoRegisterFile &frame = pCursor->GetActiveFrame();
	pEval->GetActiveFrame().SetPosition( frame.GetChunkIndex(), frame.GetInstructionIndex(), frame.GetChunk() );
	pEval->GetActiveFrame().CopyRegisterValuesFrom( frame );

	// The condition's code may end the waiting cursor (a kill): whether it is still there is asked by id afterwards,
	// never through the pointer. A cursor inside its own run is never deleted under it.
	const bool bWaiterHeld = pCursor->HasFlag( ZELTO_CURSOR_FLAG_IN_RUN_LOOP );
	const int32_t nWaiterID = pCursor->GetCursorID();

	CZeltoVariant result;
	ZeltoCursorRunArgs_t args;
	args.m_pResult = &result;
	args.m_pRegisterMap = &m_EvaluateConnection.m_OutflowRegisterMap;
	pEval->Run( m_EvaluateConnection.m_nDestChunk, m_EvaluateConnection.m_nInstruction, &args );

	const bool bWaiterAlive = bWaiterHeld || pInstance->FindYieldedCursor( nWaiterID ) == pCursor;
	if ( !bWaiterAlive )
	{
		// Its parent link must not be followed when the evaluation cursor goes.
		if ( CZeltoCursorControlStorage *pStorage = pEval->GetControlStorage() )
			pStorage->m_pParentLink = nullptr;
	}

	bool bYielded = false;
	if ( pEval->IsYielded() )
	{
		// A condition is expected to run through. One that waits would keep a link to the waiting cursor past its
		// life: it is hard-canceled (its cell winds down what it started) and then ended for good.
		bYielded = true;
		const int32_t nEvalID = pEval->GetCursorID();
		ZeltoApplyCursorCancel( pEval, ZeltoCursorCancelPriority_t::HardCancel );
		if ( CZeltoExecCursor *pStill = pInstance->FindYieldedCursor( nEvalID ) )
			pStill->Complete( ZeltoCursorExecResult_t::Canceled );
	}
	else if ( !pEval->HasFlag( ZELTO_CURSOR_FLAG_IN_RUN_LOOP ) )
		pEval->RetireAndDelete();

	if ( bYielded || result.IsEmpty() )
		return false;
	const void *pValue = result.GetDataPointer();
	return pValue && *static_cast<const uint8_t *>( pValue ) != 0;
}

CZeltoExecCursor *ZeltoCursorWhoseScopeTakesChange( const ZeltoCursorHandle_t &hCursor )
{
	CZeltoExecCursor *pCursor = hCursor.GetCursor();
	CZeltoCursorBaseObservableScope *pScope = pCursor ? pCursor->FindObservableScope() : nullptr;
	return pScope && pScope->QueryDefault() ? pCursor : nullptr;
}
