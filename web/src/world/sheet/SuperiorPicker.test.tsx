import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { SuperiorPicker } from './SuperiorPicker';

afterEach(cleanup);

const KINDS = [
  ['faction', 'Facción'],
  ['location', 'Ubicación'],
] as const;
const LISTS = { faction: [{ id: 3, name: 'Orden' }], location: [{ id: 8, name: 'Valle' }] };

const optionsOf = (label: string) => [...(screen.getByLabelText(label) as HTMLSelectElement).options].map((option) => option.text);

describe('the superior picker', () => {
  it.each([
    ['no kind: no row to pick', {}, true, ['-- Seleccionar --']],
    ['a kind: its rows', { parent_type: 'location', parent_id: 8 }, false, ['-- Seleccionar --', 'Valle']],
    ['a stored kind it does not offer: no rows', { parent_type: 'toString', parent_id: 1 }, false, ['-- Seleccionar --']],
  ])('%s', (_, row, disabled, options) => {
    render(<SuperiorPicker row={row} kinds={KINDS} lists={LISTS} onChange={vi.fn()} />);
    expect((screen.getByLabelText('Superior') as HTMLSelectElement).disabled).toBe(disabled);
    expect(optionsOf('Superior')).toEqual(options);
  });

  it('clears the row on a new kind and changes the id alone on a new row', () => {
    const onChange = vi.fn();
    render(<SuperiorPicker row={{ parent_type: 'faction', parent_id: 3 }} kinds={KINDS} lists={LISTS} onChange={onChange} />);
    expect(optionsOf('Tipo de superior')).toEqual(['-- Tipo --', 'Facción', 'Ubicación']);
    fireEvent.change(screen.getByLabelText('Tipo de superior'), { target: { value: 'location' } });
    fireEvent.change(screen.getByLabelText('Tipo de superior'), { target: { value: '' } });
    fireEvent.change(screen.getByLabelText('Superior'), { target: { value: '' } });
    expect(onChange.mock.calls.map(([change]) => change)).toEqual([
      { parent_type: 'location', parent_id: null },
      { parent_type: null, parent_id: null },
      { parent_id: null },
    ]);
  });
});
