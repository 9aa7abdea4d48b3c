// The module as a host starts it, for the benchmarks that run its code: log records dropped, the module's static
// initialisation run, its schema data installed into the engine stand-ins' schema service, and the system object
// bound where Connect binds it. A benchmark program makes one, before anything else of the module is used.
#pragma once

#include "engine/schema_service.h"
#include "kovo0/dbg.h"
#include "zelto_system/interfaces/zelto_system_interface.h"
#include "zelto_system/module/module_init.h"
#include "zelto_system/system/zelto_system.h"
#include "zelto_system/values/schema_registration.h"

class CBenchModule
{
public:
	CBenchModule()
	{
		LoggingSystem_PushListener( &m_Quiet, false );
		ZeltoModuleStaticInit();
		InstallSchemaBindings( SCHEMA_SERVICE_INTERFACE_VERSION, &m_Schema );
		m_pSystem = ZeltoGetSystemObject();
		g_pZeltoSystem = m_pSystem;
	}
	CBenchModule( const CBenchModule & ) = delete;
	CBenchModule &operator=( const CBenchModule & ) = delete;

	CZeltoSystem *System() const { return m_pSystem; }

private:
	class CQuietLog final : public ILoggingListener
	{
	public:
		void Log( const LoggingRecord_t & ) override {}
	};

	CQuietLog m_Quiet;
	CSchemaService m_Schema;
	CZeltoSystem *m_pSystem = nullptr;
};
