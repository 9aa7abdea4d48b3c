// The module's two registration scopes. Each scope's contents (builtin ids, atomic types, atomic declarations, enums
// and classes, in registration order) are listed in one file, schema_scope_<scope>.cpp; a class or enum enters its
// scope's list when its type is built.
#pragma once

#include "zelto_system/values/schema_registration.h"

// The test domain's classes and enums.
class CSchemaRegistration_zelto_system final : public CSchemaRegistration
{
public:
	constexpr CSchemaRegistration_zelto_system() = default;
	bool InstallPhase( ISchemaService *pService, int32_t nPhase, CBufferString *pReason ) override;

	static const ZeltoSchemaScopeContents_t &GetContents();

private:
	SchemaType_t *m_pScopeType = nullptr;
};

// The runtime's classes and enums.
class CSchemaRegistration_zelto_runtime_lib final : public CSchemaRegistration
{
public:
	constexpr CSchemaRegistration_zelto_runtime_lib() = default;
	bool InstallPhase( ISchemaService *pService, int32_t nPhase, CBufferString *pReason ) override;

	static const ZeltoSchemaScopeContents_t &GetContents();

private:
	SchemaType_t *m_pScopeType = nullptr;
};

extern CSchemaRegistration_zelto_system g_SchemaRegistration_zelto_system;
extern CSchemaRegistration_zelto_runtime_lib g_SchemaRegistration_zelto_runtime_lib;

// Unit initialisers: link the scope's registration object (the module initialiser links the runtime-library scope
// first, so the list reads zelto_system, then zelto_runtime_lib).
void ZeltoSchemaScope_zelto_system_StaticInit();
void ZeltoSchemaScope_zelto_runtime_lib_StaticInit();
