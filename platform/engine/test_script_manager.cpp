/*
 * Appends each reached checkpoint to a list and runs a caller's step until the wanted one appears.
 */
#include "engine/test_script_manager.h"

#include <algorithm>

void CTestScriptManager::CheckpointReached( const char *pszName ) { m_Checkpoints.emplace_back( pszName ? pszName : "" ); }

bool CTestScriptManager::HasReached( const std::string &name, size_t nFrom ) const
{
	// The size check must come first: an iterator beyond the end is undefined.
	return nFrom < m_Checkpoints.size() && std::find( m_Checkpoints.begin() + std::ptrdiff_t( nFrom ), m_Checkpoints.end(), name ) != m_Checkpoints.end();
}

bool CTestScriptManager::WaitForCheckpoint( const std::string &name, const std::function<bool()> &step, int nMaxSteps, size_t nFrom )
{
	for ( int i = 0; i < nMaxSteps && !HasReached( name, nFrom ); ++i )
	{
		if ( !step() )
			break;
	}
	return HasReached( name, nFrom );
}
