// The cell base and its sub-bases to and from documents. Their one member is the base's m_nEditorNodeID.
#include "zelto_system/graphdef/cell_base.h"

#include "zelto_system/graphdef/cell_class_glue.h"

namespace
{
constexpr COV3MemberName kEditorNodeID = OV3_MEMBER_NAME( "m_nEditorNodeID" );
} // namespace

void CZeltoCell_Base::SaveMembers( COV3RecordSaver &save ) const { save.Int32( kEditorNodeID, m_nEditorNodeID ); }

void CZeltoCell_Base::LoadMembers( COV3RecordLoader &load ) { load.Int32( kEditorNodeID, m_nEditorNodeID.m_Value ); }

ZELTO_CELL_DOCUMENT_GLUE( CZeltoCell_Base )
ZELTO_CELL_DOCUMENT_GLUE( CZeltoCell_BaseFlow )
ZELTO_CELL_DOCUMENT_GLUE( CZeltoCell_BaseValue )
ZELTO_CELL_DOCUMENT_GLUE( CZeltoCell_BaseRequirement )

// Not instantiable: no defaults document of its own, so its members read the flow base's defaults.
void CZeltoCell_BaseYieldingInflow::SaveToOV3( COV3TransferSaveContext &context ) const
{
	COV3RecordSaver save( context );
	SaveMembers( save );
}

void CZeltoCell_BaseYieldingInflow::LoadFromOV3( COV3TransferLoadContext &context )
{
	COV3RecordLoader load( context, CZeltoCell_BaseFlow::GetOV3ClassDefaults() );
	LoadMembers( load );
}

const COV3ClassDefaults &CZeltoCell_BaseYieldingInflow::GetOV3ClassDefaults()
{
	static const COV3ClassDefaults s_None;
	return s_None;
}
