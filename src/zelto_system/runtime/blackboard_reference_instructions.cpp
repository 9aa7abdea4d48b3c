// GET_BLACKBOARD_REFERENCE and SET_BLACKBOARD_REFERENCE: a variable of another graph instance, reached through the
// blackboard view the cursor's domain answers for the reference's blackboard name.
//
// Rules to keep:
//  - every failure is reported with "Run" and the reference, and the instruction ends; a write through a view that
//    has no owning instance (a read-only copy) is ignored without a report;
//  - a read converts only what the value itself may be taken as; a write converts nothing: the register's type must
//    be assignable to the variable's, as for SET_VAR.
#include "zelto_system/diagnostics/exec_log.h"
#include "zelto_system/runtime/blackboard_view.h"
#include "zelto_system/runtime/variable_instructions.h"
#include "zelto_system/values/value_convert.h"

namespace
{

const char *NodeName( const CZelto_BlackboardReference &reference )
{
	const char *pszName = reference.m_NodeName.String();
	return pszName ? pszName : "";
}

const char *BlackboardName( const CZelto_BlackboardReference &reference )
{
	const char *pszName = reference.m_BlackboardResource.String();
	return pszName ? pszName : "";
}

void ReportMissingReference( const CZelto_BlackboardReference &reference )
{
	ZeltoReportExecError( "%s - Could not find blackboard reference %s: %u (%s)", "Run", BlackboardName( reference ), uint32_t( reference.m_nNodeID ),
		NodeName( reference ) );
}

void ReportTypeMismatch( const CZelto_BlackboardReference &reference )
{
	ZeltoReportExecError( "%s - Blackboard reference %s: %u (%s) type mismatches", "Run", BlackboardName( reference ), uint32_t( reference.m_nNodeID ),
		NodeName( reference ) );
}

// The reference of the instruction and the view of its blackboard; null (reported) when the domain has none.
IZeltoBlackboardView *FindBlackboard( CZeltoExecCursor *pCursor, const CZeltoGraphDef *pDef, const ZGDInstruction_t *pInstruction,
	const CZelto_BlackboardReference *&pReference )
{
	Assert( pDef && pInstruction->m_nBlackboardReferenceIdx.IsValidFor( pDef->m_BlackboardReferences.Count() ) );
	pReference = &pDef->m_BlackboardReferences[ pInstruction->m_nBlackboardReferenceIdx ];
	IZeltoBlackboardView *pView = pCursor->GetGraphInstance()->FindBlackboardInstance( pReference->m_BlackboardResource );
	if ( !pView )
		ZeltoReportExecError( "%s - Could not find blackboard instance for %s", "Run", BlackboardName( *pReference ) );
	return pView;
}

} // namespace

void CBaseZeltoGraphInstance::GetBlackboardReference( CZeltoExecCursor *pCursor, const CZeltoGraphDef *pDef, const ZGDInstruction_t *pInstruction )
{
	const CZelto_BlackboardReference *pReference = nullptr;
	IZeltoBlackboardView *pView = FindBlackboard( pCursor, pDef, pInstruction, pReference );
	if ( !pView )
		return;
	CZeltoValueFullType type;
	void *pValue = nullptr;
	// A variable without storage has no value to read.
	if ( !pView->FindVariable( uint32_t( pReference->m_nNodeID ), NodeName( *pReference ), &type, &pValue ) || !pValue )
	{
		ReportMissingReference( *pReference );
		return;
	}

	CZeltoRegisterFile &frame = pCursor->GetActiveFrame();
	const int r = pInstruction->m_nReg0;
	const CZeltoValueFullType &registerType = frame.GetRegisterType( r );
	if ( type.IsAssignableTo( registerType ) )
	{
		frame.WriteRegisterFromValue( r, pValue );
		return;
	}
	void *pRegister = frame.GetRegisterAddressForWrite( r );
	if ( pRegister && ZeltoIsValueOfFullType( type, pValue, registerType ) )
		ZeltoConvertTypedValue( type, pValue, registerType, pRegister );
	else
		ReportTypeMismatch( *pReference );
}

void ZeltoSetBlackboardReference( CZeltoExecCursor *pCursor, const CZeltoGraphDef *pDef, const ZGDInstruction_t *pInstruction )
{
	const CZelto_BlackboardReference *pReference = nullptr;
	IZeltoBlackboardView *pView = FindBlackboard( pCursor, pDef, pInstruction, pReference );
	if ( !pView )
		return;
	CBaseZeltoGraphInstance *pOwner = pView->GetOwningGraphInstance();
	if ( !pOwner )
		return;
	const CZeltoGraphDef *pOwnerDef = pOwner->GetGraphDef();
	int32_t nVar = pOwnerDef ? pOwnerDef->FindVariableByEditorNodeID( pReference->m_nNodeID ) : -1;
	if ( nVar < 0 && pOwnerDef && NodeName( *pReference )[ 0 ] )
		nVar = pOwnerDef->FindVariableByName( NodeName( *pReference ) );
	if ( nVar < 0 )
	{
		ReportMissingReference( *pReference );
		return;
	}

	// The register is the source: its type must go where the variable's is expected.
	const CZeltoRegisterFile &frame = pCursor->GetActiveFrame();
	const int r = pInstruction->m_nReg0;
	const void *pSource = frame.GetRegisterAddress( r );
	if ( !pSource || !frame.GetRegisterType( r ).IsAssignableTo( pOwnerDef->GetVariableType( nVar ) ) )
	{
		ReportTypeMismatch( *pReference );
		return;
	}
	if ( pOwnerDef->IsVariableObservable( nVar ) )
		pOwner->SetObservableVariableFromRegister( nVar, pSource, pCursor );
	else
		pOwner->SetVariableFromRegister( nVar, pSource, pCursor );
}
