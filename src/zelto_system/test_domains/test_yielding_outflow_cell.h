// The yielding two-child test cell: a cursor entering Start waits three seconds of its clock; after the first and
// the second second a child cursor starts at m_AsyncChild1 (nAsyncRet1 = 111) and at m_AsyncChild2 (pAsyncRet2 =
// "222"); after the third the waiting cursor resumes at m_YieldResume1 (nYieldArg1 = 333). The progress is the
// cursor's own state, saved with the yielded cursor. m_Out1 and m_YieldResume2 are declared for the editor only.
//
// Rules to keep:
//  - cancels are not handled here: the sequence runs on (only a cancel-on-success request changes the final resume);
//  - a step outside 0 to 2 (an edited document) does nothing and schedules no further wake.
#pragma once

#include "zelto_system/bindings/cell_class_registration.h"
#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/graphdef/register_map.h"

class CZeltoCell_Test_MultiOutflow_WithParams_Yielding : public CZeltoCell_BaseYieldingInflow
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();

	struct CursorState_t
	{
		ZELTO_RECORD_GLUE_DECLS();

		int32_t nTestStep = 0; // 0 before the first wake, 1 after the first child, 2 after the second
	};

	void OnCursorCanceled( CZeltoExecCursor *pCursor, ZeltoCursorCancelPriority_t nPriority ) const override;
	void OnCursorWake( CZeltoExecCursor *pCursor ) const override;
	void *CreateCursorState() const override;
	void DestroyCursorState( void *pState ) const override;
	bool SaveCursorState( const CZeltoExecCursor *pCursor, COV3TransferSaveContext &context ) const override;
	bool LoadCursorState( CZeltoExecCursor *pCursor, COV3TransferLoadContext &context ) const override;

	SignatureOutflow_Continue m_Out1;
	SignatureOutflow_Continue m_AsyncChild1;
	SignatureOutflow_Continue m_AsyncChild2;
	SignatureOutflow_Resume m_YieldResume1;
	SignatureOutflow_Resume m_YieldResume2;
};

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Test_MultiOutflow_WithParams_Yielding );
ZELTO_DECLARE_SCHEMA_CLASS_AS( CZeltoCell_Test_MultiOutflow_WithParams_Yielding::CursorState_t,
	CZeltoCell_Test_MultiOutflow_WithParams_Yielding_CursorState_t );

// Start and Stop.
extern const ZeltoFunctionBinding_t g_CZeltoCell_Test_MultiOutflow_WithParams_Yielding_Bindings[ 2 ];
// The outflow signatures OnOut1, OnAsyncChild1, OnAsyncChild2, OnYieldResume1, OnYieldResume2 (on its cell-class node).
extern const ZeltoFunctionBindingSignature_t g_CZeltoCell_Test_MultiOutflow_WithParams_Yielding_Signatures[ 5 ];
