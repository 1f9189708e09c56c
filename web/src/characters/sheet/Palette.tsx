import { Pencil, Plus, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { HexColorPicker } from 'react-colorful';
import { withoutIndex } from '../lists';
import { DEFAULT_COLOR_KEY } from '../profile';
import { changeGroup, type SheetEditing } from './editing';

/** Which picker is open: one colour of the palette, or a new colour. */
type Picking = { kind: 'edit'; index: number } | { kind: 'add'; colour: string } | null;

/** "Identidad Visual": the palette swatches, the key colour and the colour pickers. */
export function Palette({ editing }: { editing: SheetEditing }) {
  const { colors, color_key: colorKey } = editing.profile.visuals;
  const [picking, setPicking] = useState<Picking>(null);
  const setColors = (next: string[]) => changeGroup(editing, 'visuals', { colors: next });

  return (
    <div className="cs-palette">
      <span className="cs-palette-title">Identidad Visual</span>
      <div className="cs-swatches">
        {colors.map((colour, index) => (
          <span key={`${index}-${colour}`} className="cs-swatch-wrap">
            <button
              type="button"
              className={`cs-swatch ${colour === colorKey ? 'is-key' : ''}`}
              style={{ background: colour }}
              title={colour}
              aria-label={`Usar ${colour} como Color Key`}
              onClick={() => changeGroup(editing, 'visuals', { color_key: colour })}
            />
            <button
              type="button"
              className="cs-swatch-edit"
              aria-label={`Editar ${colour}`}
              onClick={() => setPicking({ kind: 'edit', index })}
            >
              <Pencil size={10} />
            </button>
          </span>
        ))}
        <button
          type="button"
          className="cs-swatch cs-swatch-add"
          aria-label="Añadir color"
          onClick={() => setPicking({ kind: 'add', colour: DEFAULT_COLOR_KEY })}
        >
          <Plus size={14} />
        </button>
      </div>
      {picking?.kind === 'edit' ? (
        <div className="cs-picker glass">
          <HexColorPicker
            color={colors[picking.index] ?? DEFAULT_COLOR_KEY}
            onChange={(colour) => setColors(colors.map((old, at) => (at === picking.index ? colour : old)))}
          />
          <div className="cs-picker-actions">
            <button
              type="button"
              className="icon-button"
              aria-label="Eliminar color"
              onClick={() => {
                setColors(withoutIndex(colors, picking.index));
                setPicking(null);
              }}
            >
              <Trash2 size={16} />
            </button>
            <button type="button" className="button button-primary button-small" onClick={() => setPicking(null)}>
              Listo
            </button>
          </div>
        </div>
      ) : null}
      {picking?.kind === 'add' ? (
        <div className="cs-picker glass">
          <HexColorPicker color={picking.colour} onChange={(colour) => setPicking({ kind: 'add', colour })} />
          <div className="cs-picker-actions">
            <button type="button" className="button button-ghost button-small" onClick={() => setPicking(null)}>
              Cancelar
            </button>
            <button
              type="button"
              className="button button-primary button-small"
              onClick={() => {
                setColors([...colors, picking.colour]);
                setPicking(null);
              }}
            >
              Añadir Tono
            </button>
          </div>
        </div>
      ) : null}
    </div>
  );
}
