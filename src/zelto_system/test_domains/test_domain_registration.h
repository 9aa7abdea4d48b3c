// The test-domain units' registration: the domain "TestDomain", its instance class with its events, its step and
// value cells, the fake entities with the test handle service, and the maker the system builds test-domain
// instances with. Called from the module initialiser, after every other unit.
#pragma once

// The event signatures of CZeltoGraphInstance_TestDomain, in the order HandleInt, GenerateInt, GenerateVector,
// GenerateIntWithResult.
struct ZeltoFunctionBindingSignature_t;
extern const ZeltoFunctionBindingSignature_t g_ZeltoTestDomainEventSignatures[ 4 ];

void ZeltoTestDomain_StaticInit();
