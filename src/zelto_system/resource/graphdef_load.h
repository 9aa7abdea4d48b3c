// The definition load: a graph definition from the document of a graph resource, built for the domain scope loader
// that loads it. It is the body of CZeltoDomainScopeLoader::LoadGraphDef: the loader's layer lies below the
// definitions, so this unit installs it there at start-up.
//
// Rules to keep:
//  - the load runs to the end whatever it meets, so that one pass collects every error; only then is the definition
//    kept (the context stayed ok) or discarded;
//  - a failed load logs every error in one message and sends the request it was given exactly one failure notice;
//    a successful one sends none (the request's owner reports the success);
//  - the definition's invokes resolve against the bindings of the loader that loads it, carried on the context;
//  - the interfaces registered on the context live on this function's stack, below the context.
#pragma once

class CZeltoDomainScopeLoader;
class CZeltoGraphDef;
class IResourceLoadRequest;
class Orvane3;
struct ResourceBinding_t;

// A new definition (the caller's) from the document rooted at pRoot, or null; as CZeltoDomainScopeLoader::LoadGraphDef.
CZeltoGraphDef *ZeltoLoadGraphDef( const CZeltoDomainScopeLoader &loader, ResourceBinding_t *pResource, const Orvane3 *pRoot,
	IResourceLoadRequest *pLoadRequest );

// Installs ZeltoLoadGraphDef as every domain scope loader's definition loader. Runs once, from the module initialiser.
void ZeltoGraphDefLoadStaticInit();
