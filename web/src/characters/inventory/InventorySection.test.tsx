import { cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { Database } from '../../store/db';
import { harnessAvailable, installAndOpenDb, startHarness, type HostHarness } from '../../test/hostHarness';
import { renderApp } from '../../test/renderApp';

// The inventory inside the character sheet, on the character page, against
// the real database of the host harness.

describe.skipIf(!harnessAvailable)('the inventory of a character', () => {
  let harness: HostHarness;
  let db: Database;
  beforeAll(async () => {
    harness = startHarness();
    db = await installAndOpenDb(harness);
    await db.execute("INSERT INTO novels (id, title) VALUES (1, 'Norte')");
    await db.execute("INSERT INTO characters (id, novel_id, name) VALUES (7, 1, 'Kael'), (8, 1, 'Lyra')");
    await db.execute(
      `INSERT INTO items (id, novel_id, name, type, rarity, description, metadata) VALUES
       (1, 1, 'Espada Solar', 'Arma', 'Legendario', 'Forjada al alba', '{"properties":{"is_unique":true,"owner_id":8}}'),
       (2, 1, 'Capa Gris', 'Accesorio', '', '', '{"properties":{"owner_ids":[8]}}')`,
    );
  }, 60_000);
  afterAll(() => harness?.close());
  afterEach(cleanup);

  const sheet = () => screen.getByTestId('character-sheet');
  const inventory = () => within(sheet()).getByTestId('inventory');
  const owned = () => within(inventory()).queryAllByTestId('owned-item').map((row) => row.textContent);
  const offered = () => within(inventory()).queryAllByTestId('archive-item').map((row) => row.textContent);
  const toast = (text: string) => screen.findByText(text);
  const properties = async (id: number) => {
    const [row] = await db.select<{ metadata: string }>('SELECT metadata FROM items WHERE id = $1', [id]);
    return (JSON.parse(row?.metadata ?? '{}') as { properties: unknown }).properties;
  };

  it('moves items between the archive and the inventory as it stores them, and fills a slot', async () => {
    renderApp('/personajes');
    fireEvent.click(await screen.findByText('Kael'));
    fireEvent.click(within(sheet()).getByRole('button', { name: 'Inventario' }));
    expect(within(inventory()).getByText('Cámara de Tesoros Vacía')).toBeTruthy();
    expect(within(inventory()).getByText('0 Objetos')).toBeTruthy();
    expect(offered()).toEqual(['Espada SolarArma', 'Capa GrisAccesorio']);

    fireEvent.change(within(inventory()).getByLabelText('Buscar equipo global'), { target: { value: 'espada' } });
    expect(offered()).toEqual(['Espada SolarArma']);
    fireEvent.click(within(inventory()).getByRole('button', { name: /Espada Solar/ }));
    await toast('Objeto asignado con éxito');
    expect(owned()).toEqual(['Espada SolarLegendario']);
    expect(offered()).toEqual([]);
    expect(await properties(1)).toEqual({ is_unique: true, owner_id: 7 });

    const slot = () => within(inventory()).getAllByTestId('slot')[0] as HTMLElement;
    fireEvent.click(within(slot()).getByRole('button', { name: /^Primario/ }));
    const dialog = await screen.findByTestId('assign-dialog');
    expect(within(dialog).getByText('Selecciona un objeto del inventario de Kael')).toBeTruthy();
    expect(within(dialog).getByText('Forjada al alba')).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: /Espada Solar/ }));
    expect(within(slot()).getByText('Espada Solar')).toBeTruthy();

    // Taking the item away leaves the slot pointing at it, shown empty.
    fireEvent.click(within(inventory()).getByRole('button', { name: 'Quitar Espada Solar' }));
    await toast('Objeto removido');
    expect(owned()).toEqual([]);
    expect(within(slot()).getByText('Vacío')).toBeTruthy();
    expect(await properties(1)).toEqual({ is_unique: true, owner_id: null });
  }, 60_000);

  it('says so when the write is refused and leaves both lists and the row as they were', async () => {
    await db.execute(`UPDATE items SET metadata = '{"properties":{"is_unique":true,"owner_id":8}}' WHERE id = 1`);
    await db.execute("CREATE TRIGGER refuse_items BEFORE UPDATE ON items BEGIN SELECT RAISE(ABORT, 'refused'); END");
    renderApp('/personajes');
    fireEvent.click(await screen.findByText('Kael'));
    fireEvent.click(within(sheet()).getByRole('button', { name: 'Inventario' }));
    fireEvent.click(within(inventory()).getByRole('button', { name: /Capa Gris/ }));
    await toast('Error al actualizar el inventario.');
    await waitFor(() => expect(within(inventory()).getByRole('button', { name: /Capa Gris/ }).hasAttribute('disabled')).toBe(false));
    expect(owned()).toEqual([]);
    expect(offered()).toEqual(['Espada SolarArma', 'Capa GrisAccesorio']);
    expect(await properties(2)).toEqual({ owner_ids: [8] });
  }, 60_000);
});
