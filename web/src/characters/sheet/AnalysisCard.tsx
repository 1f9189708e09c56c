import { Sparkles, X } from 'lucide-react';
import type { AnalysisResult } from '../../ai/replies';

/** The result of the character analysis, shown until closed; nothing of it is stored but the complexity. */
export function AnalysisCard({ result, onClose }: { result: AnalysisResult; onClose(): void }) {
  return (
    <section className="cs-panel cs-analysis glass" data-testid="analysis-result">
      <button type="button" className="icon-button cs-analysis-close" aria-label="Cerrar análisis" onClick={onClose}>
        <X size={16} />
      </button>
      <h3 className="cs-panel-title">
        <Sparkles size={16} aria-hidden />
        Análisis de IA: {result.complexity ?? '–'}/10
      </h3>
      <h4 className="field-label">Resultado del Análisis</h4>
      <p className="cs-analysis-text">"{result.analysis ?? ''}"</p>
      {result.risks.length > 0 ? (
        <>
          <h4 className="field-label">Riesgos (Gary Stu / Mary Sue)</h4>
          <ul>
            {result.risks.map((risk, index) => (
              <li key={index}>{risk}</li>
            ))}
          </ul>
        </>
      ) : null}
      <h4 className="field-label">Sugerencias de Construcción</h4>
      <ul>
        {result.suggestions.map((suggestion, index) => (
          <li key={index}>{suggestion}</li>
        ))}
      </ul>
    </section>
  );
}
