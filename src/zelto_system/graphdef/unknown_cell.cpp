// The stand-in cell of a missing cell class: it keeps its table and writes it back unchanged.
#include "zelto_system/graphdef/unknown_cell.h"

#include "zelto_system/diagnostics/zelto_log_channel.h"
#include "zelto_system/graphdef/cell_class_glue.h"
#include "zelto_system/interfaces/zelto_system_interface.h"

namespace
{

// Tools that load definitions of any domain turn minimal loading on; for them a missing class is expected.
bool IsMinimalDefinitionLoadingEnabled() { return g_pZeltoSystem && g_pZeltoSystem->IsMinimalDefinitionLoadingEnabled(); }

} // namespace

// Described with its kept table as a field; in documents it is the table itself.
template <> struct ZeltoReflection<CZeltoCell_Unknown> : ZeltoCellReflection<CZeltoCell_Unknown, CZeltoCell_Base>
{
	static constexpr ZeltoDefaults_t kDefaults = ZeltoDefaults_t::NONE;
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_UnknownKeys ) }; }
};

ZELTO_DEFINE_REFLECTED_CELL_IDENTITY( CZeltoCell_Unknown )

void CZeltoCell_Unknown::SaveToOV3( COV3TransferSaveContext &context ) const
{
	COV3RecordSaver save( context );
	CZeltoCell_Base::SaveMembers( save );
	// The kept table, "_class" and all, stands for the cell.
	Orvane3 *pCurrent = context.GetCurrentNode();
	if ( pCurrent && pCurrent != &m_UnknownKeys )
		pCurrent->CopyFrom( &m_UnknownKeys );
}

void CZeltoCell_Unknown::LoadFromOV3( COV3TransferLoadContext &context )
{
	// The one base member, with the base's defaults: this class has none of its own.
	COV3RecordLoader load( context, CZeltoCell_Base::GetOV3ClassDefaults() );
	CZeltoCell_Base::LoadMembers( load );

	const Orvane3 *pCurrent = context.GetCurrentNode();
	if ( !pCurrent )
		m_UnknownKeys.SetNull();
	else if ( pCurrent != &m_UnknownKeys )
		m_UnknownKeys.CopyFrom( pCurrent );

	if ( !IsMinimalDefinitionLoadingEnabled() && LoggingSystem_IsChannelEnabled( ZeltoLogChannel(), LS_ERROR ) )
	{
		LoggingSystem_Log( ZeltoLogChannel(), LS_ERROR, "Missing cell class '%s', replacing with 'CZeltoCell_Unknown'\n",
			m_UnknownKeys.GetMemberString( g_OV3ClassMemberName, "" ) );
	}
}
