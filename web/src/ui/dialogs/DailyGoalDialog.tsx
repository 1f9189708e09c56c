import { Target } from 'lucide-react';
import { useState } from 'react';
import { DialogFrame, DialogHeading } from './DialogFrame';

export interface DailyGoalOptions {
  currentGoal: number;
  onSave(goal: number): void;
}

export const GOAL_PRESETS = [250, 500, 1000, 2000] as const;

/** The goal typed into the field, or null unless it is a whole number above 0. */
export function parseDailyGoal(text: string): number | null {
  if (!/^\s*\d+\s*$/.test(text)) return null;
  const goal = Number(text);
  return Number.isSafeInteger(goal) && goal > 0 ? goal : null;
}

export function DailyGoalDialog({ options, onClose }: { options: DailyGoalOptions; onClose(): void }) {
  const [text, setText] = useState(String(options.currentGoal));

  const confirm = () => {
    const goal = parseDailyGoal(text);
    if (goal === null) return;
    options.onSave(goal);
    onClose();
  };

  return (
    <DialogFrame onClose={onClose} className="dialog-goal" testId="daily-goal-dialog">
      {(titleId) => (
        <form
          onSubmit={(event) => {
            event.preventDefault();
            confirm();
          }}
        >
          <DialogHeading
            icon={<Target size={22} aria-hidden />}
            iconTone="tone-brand"
            titleId={titleId}
            title="Meta Diaria"
            subtitle="Desafía tu pluma"
          />
          <p className="dialog-message">
            ¿Cuántas palabras planeas conquistar hoy? <span className="muted">Mantén viva tu racha y alcanza la gloria literaria.</span>
          </p>
          <input
            className="field field-large"
            type="number"
            min={1}
            step={1}
            value={text}
            autoFocus
            aria-label="Meta diaria de palabras"
            onChange={(event) => setText(event.target.value)}
          />
          <div className="goal-presets">
            {GOAL_PRESETS.map((preset) => (
              <button
                key={preset}
                type="button"
                className={`chip ${text.trim() === String(preset) ? 'is-active' : ''}`}
                onClick={() => setText(String(preset))}
              >
                {preset} palabras
              </button>
            ))}
          </div>
          <div className="dialog-actions">
            <button type="button" className="button button-ghost" onClick={onClose}>
              Cancelar
            </button>
            <button type="submit" className="button button-primary">
              Establecer Meta
            </button>
          </div>
        </form>
      )}
    </DialogFrame>
  );
}
