// CZeltoTypeRegistration: one full type that the module itself defines (a schema enum it publishes to graphs), with
// a fingerprint of its definition, on the module's type registration list.
//
// The enumerating type services list these to whoever asks a domain scope loader for the types of a kind. Nodes are
// built by unit initialisers (see schema_enum_traits.h) and are never unlinked while the module is loaded.
#pragma once

#include <cstdint>

#include "foundation/registration_hook.h"
#include "zelto_system/values/full_type.h"

typedef CZeltoValueFullType ( *ZeltoTypeBuilderFunc_t )();
typedef uint32_t ( *ZeltoTypeFingerprintFunc_t )();

class CZeltoTypeRegistration : public CZeltoModuleRegistrationHook<CZeltoTypeRegistration>
{
public:
	// Links the node at the head of the type registration list.
	CZeltoTypeRegistration( ZeltoTypeBuilderFunc_t pfnTypeBuilder, ZeltoTypeFingerprintFunc_t pfnFingerprint )
		: m_pfnTypeBuilder( pfnTypeBuilder ), m_pfnFingerprint( pfnFingerprint )
	{
		LinkRegistration();
	}

	static CZeltoTypeRegistration *GetListHead() { return GetRegistrationListHead(); }
	CZeltoTypeRegistration *GetNext() const { return GetNextRegistration(); }

	// The registered full type. A node without a type builder is a programming error: the process ends.
	CZeltoValueFullType BuildType() const;
	// The fingerprint of the type's definition. A node without a fingerprint callback ends the process.
	uint32_t ComputeFingerprint() const;

private:
	ZeltoTypeBuilderFunc_t m_pfnTypeBuilder;
	ZeltoTypeFingerprintFunc_t m_pfnFingerprint;
};

// Next, type builder, fingerprint.
static_assert( sizeof( CZeltoTypeRegistration ) == 24 );
