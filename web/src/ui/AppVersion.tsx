import { useEffect, useState } from 'react';
import { hasHost, invoke } from '../store/bridge';

const OFFLINE_TEXT = 'Sin conexión con la aplicación';

export function AppVersion() {
  const [text, setText] = useState(hasHost() ? '' : OFFLINE_TEXT);

  useEffect(() => {
    if (!hasHost()) return;
    let current = true;
    invoke<string>('plugin:app|version').then(
      (version) => current && setText(`Quillmere v${version}`),
      (error: unknown) => {
        console.error('Failed to read app version:', error);
        if (current) setText(OFFLINE_TEXT);
      },
    );
    return () => {
      current = false;
    };
  }, []);

  return <p id="app-version">{text}</p>;
}
