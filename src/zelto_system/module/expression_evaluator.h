// The expression evaluator the runtime uses for breakpoint conditions and log texts.
#pragma once

// Installs it (once is enough; again changes nothing).
void ZeltoExpressionEvaluator_StaticInit();
