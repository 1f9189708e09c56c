import { AppVersion } from './AppVersion';

export function App() {
  return (
    <main>
      <h1>Quillmere</h1>
      <AppVersion />
    </main>
  );
}
